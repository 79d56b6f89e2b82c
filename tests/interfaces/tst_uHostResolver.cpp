/*
 * Checks that THostResolver::ErrorText gives fixed German texts for four resolver codes, and that
 * another code, EAI_FAMILY here, yields a German lead followed by the text gai_strerror has for
 * it.
 */
#include <gtest/gtest.h>

#include <netdb.h>
#include <string>

#include "interfaces/uHostResolver.h"

TEST(HostResolverTest, TheResolversCommonReasonsReadInGermanAndOthersKeepItsTextAfterAGermanLead)
{
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {EAI_NONAME, "Name unbekannt"},
        {EAI_NODATA, "Keine Adresse zu diesem Namen"},
        {EAI_AGAIN, "Namensauflösung zurzeit nicht möglich"},
        {EAI_FAIL, "Namensauflösung fehlgeschlagen"},
        {EAI_FAMILY, std::string("Namensauflösung: ") + gai_strerror(EAI_FAMILY)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(THostResolver::ErrorText(c.code), c.text);
    }
}
