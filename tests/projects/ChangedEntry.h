#pragma once
// Round-trip tests of project-file sections: every entry of a section given a value that differs
// from the one it has, so that saving writes it and loading must read it back.
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "projects/uFileLoader.h"

// The text entries that take only certain words, with a word other than their default.
inline const std::map<std::string, std::string> OtherEntryWords = {
    {"separator", "comma"}, {"style", "line"}, {"window", "hamming"}, {"scale", "db"}, {"speed", "max"}};
// The integer entries that take only certain numbers, with one other than their default.
inline const std::map<std::string, int32_t> OtherEntryIntegers = {{"length", 2048}};

// Gives the entry's value on the object a value that differs from the one it has, through the
// entry's own accessors, whatever the kind of entry.
inline void ChangeEntryValue(TFLEintrag* entry, TFileObject* object)
{
    if (auto* e = dynamic_cast<TFLEString*>(entry)) {
        std::string v;
        e->Getter(object, v);
        if (const auto word = OtherEntryWords.find(e->Name); word != OtherEntryWords.end())
            e->Setter(object, word->second);
        else
            e->Setter(object, v.empty() ? std::string("x") : v.substr(0, v.size() - 1) + "x");
    } else if (auto* e = dynamic_cast<TFLEBool*>(entry)) {
        bool v = false;
        e->Getter(object, v);
        e->Setter(object, !v);
    } else if (auto* e = dynamic_cast<TFLEInteger*>(entry)) {
        int32_t v = 0;
        e->Getter(object, v);
        const auto number = OtherEntryIntegers.find(e->Name);
        if (number != OtherEntryIntegers.end())
            e->Setter(object, number->second);
        else
            e->Setter(object, v + 3);
    } else if (auto* e = dynamic_cast<TFLEReal*>(entry)) {
        double v = 0;
        e->Getter(object, v);
        e->Setter(object, v + 1.5);
    } else if (auto* e = dynamic_cast<TFLEColor*>(entry)) {
        uint32_t v = 0;
        e->Getter(object, v);
        e->Setter(object, v ^ 0x00123456);
    } else if (auto* e = dynamic_cast<TFLEIntXY*>(entry)) {
        int32_t x = 0, y = 0;
        e->GetterX(object, x);
        e->GetterY(object, y);
        e->SetterX(object, x + 7);
        e->SetterY(object, y + 5);
    } else if (auto* e = dynamic_cast<TFLEFont*>(entry)) {
        TFontValue v;
        e->Getter(object, v);
        v.Name = v.Name == "DejaVu Sans" ? "Liberation Sans" : "DejaVu Sans";
        v.Size += 3;
        v.Color ^= 0x00123456;
        v.Bold = !v.Bold;
        v.Underline = !v.Underline;
        e->Setter(object, v);
    } else {
        ADD_FAILURE() << "no changed value for entry " << entry->Name;
    }
}
