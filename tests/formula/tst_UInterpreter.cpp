/*
 * Runs the interpreter and the dependency builder against real compiled formulas and checks
 * values, reports, stack state and registrations. Interpreter tests compile a text themselves and
 * pass its postfix list to TInterpreter. Dependency tests construct instruments and call
 * BuildDependencies, which fills their token, channel and postfix lists and the Dependants of each
 * channel, before Calculate or CalculateText delivers a value. Both kinds share the globals
 * Terminal, UPNStack, RefreshList and the diagnostics, which the fixture sets up for each test. A
 * replaced global operator new and a look into /proc support the allocation test and the locking
 * test.
 */
#include "FormulaTestSupport.h"
#include "interfaces/PortTestSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// Global allocation counter for the no-allocation check: counts only on a thread that has
// switched counting on, so gtest and Qt bookkeeping elsewhere do not disturb it.
namespace {
thread_local bool CountAllocations = false;
std::atomic<int> AllocationCount{0};
} // namespace

// Replaces the allocator of the whole test program, so memory must come from malloc to match the
// free in both deletes below. The standard array form of new ends up here too and is therefore
// counted.
void* operator new(std::size_t size)
{
    if (CountAllocations)
        AllocationCount.fetch_add(1);
    // malloc(0) may return null, which would look like a failure here, so a request for zero bytes
    // asks for one.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The system call a thread of this process (by its kernel id) sleeps in, -1 while it runs.
long SleepingIn(long threadId)
{
    // Linux puts the system call number first in this file, or the word "running". A thread that
    // does not exist leaves the string empty, which also gives -1.
    std::ifstream file("/proc/self/task/" + std::to_string(threadId) + "/syscall");
    std::string call;
    file >> call;
    if (call.empty() || call == "running")
        return -1;
    return std::stol(call);
}

class InterpreterTest : public FormulaFixture {
protected:
    void SetUp() override
    {
        // The base SetUp creates Terminal, so it has to run before the channels are written. The
        // expected numbers in the tests below rest on #5 = 4 and #6 = 10.
        FormulaFixture::SetUp();
        Terminal->Kanal[5].Value = 4;
        Terminal->Kanal[6].Value = 10;
    }
    double Evaluate(const std::string& text)
    {
        // The postfix list holds plain pointers to tokens owned by compiled.Tokens, so compiled
        // has to live until Interpret returns.
        TCompiled compiled;
        Compile(text, compiled);
        EXPECT_TRUE(compiled.Parsed) << text;
        return TInterpreter::Interpret(compiled.Postfix);
    }
};

using DependencyTest = FormulaFixture;

std::vector<TIxElementBase*> DependantsOf(int channel)
{
    // Keeps the order of registration, which the tests compare as well as the membership.
    std::vector<TIxElementBase*> result;
    for (void* item : Terminal->Kanal[channel].Dependants.Items)
        result.push_back(static_cast<TIxElementBase*>(item));
    return result;
}
} // namespace

TEST_F(InterpreterTest, EvaluatesFormulasWithTheCurrentChannelValues)
{
    // The table also pins down precedence. The sign binds before the power, so -#5^2 is (-4)^2 =
    // 16, and powers group from the left, so 2^3^2 is 8^2 = 64 and not 2^9 = 512.
    const struct {
        const char* Text;
        double Expected;
    } cases[] = {
        {"#5+1", 5},
        {"(#5+#6)/2", 7},
        {"-#5^2", 16},
        {"min(#6;#5;7)", 4},
        {"2*pi()", 6.283185307179586},
        {"#9", 0}, // never received a number
        {"10-#5-#6", -4},
        {"#6/#5/2", 1.25},
        {"2.5*#5", 10},
        {"min(#5)", 4},
        {"min(#5;#6)", 4},
        {"max(#5;#6;7)", 10},
        {"2^3^2", 64},
        {"-2^2", 4},
        {"(0-2)^3", -8},
        {"2^(-2)", 0.25},
        {"4^0.5", 2},
        {"0^3", 0},
        {"#5^0", 1},
        {"0^0", 1},
        {"2^1024", Inf},    // repeated multiplication overflows to an infinity
        {"2^2000", Inf},    // large exponents
        {"2^(-2000)", 0},
        {"0^(-1)", Inf},
        {"(0-8)^(1/3)", NaN},
        {"#5/0", NaN},
        {"(#5/0)+1", NaN},
        {"min(1;#5/0;3)", 1}, // the failed quotient takes its dividend along
        {"min(#5/0;1)", 1},   // a NaN never replaces the start value...
        {"min(1;#5/0)", NaN}, // ...and a NaN start value stays
        {"max(#5/0;1)", 1},
        {"max(1;#5/0)", NaN},
        {"#5==4", 1}, {"#5==5", 0}, {"#5/=4", 0}, {"#5/=5", 1},
        {"#5<#6", 1}, {"#6<#5", 0}, {"#5<=4", 1}, {"#5<=3", 0},
        {"#5>#6", 0}, {"#6>#5", 1}, {"#5>=4", 1}, {"#5>=5", 0},
        {"#5+1>#6*2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const double result = Evaluate(c.Text);
        // NaN compares unequal even to itself, so EXPECT_DOUBLE_EQ could not confirm an expected
        // NaN.
        if (std::isnan(c.Expected))
            EXPECT_TRUE(std::isnan(result)) << result;
        else
            EXPECT_DOUBLE_EQ(result, c.Expected);
        EXPECT_EQ(UPNStack->Count, 0) << "values left on the stack";
    }
}

TEST_F(InterpreterTest, ReportsDivisionByZeroAndGoesOn)
{
    EXPECT_TRUE(std::isnan(Evaluate("#5/0")));
    EXPECT_EQ(DiagnosticEntries(), (std::vector<std::string>{"Runtime error: Divide by zero", "", "-"}));
    EXPECT_DOUBLE_EQ(Evaluate("#5/2"), 2);
}

TEST_F(InterpreterTest, StackRefusesTheValueBeyondItsCapacityAndPopsZeroWhenEmpty)
{
    TUPNStack& stack = *UPNStack;
    EXPECT_EQ(stack.Pop(), 0.0);
    EXPECT_EQ(DiagnosticEntries(),
              (std::vector<std::string>{"Cant perform pop operation from empty UPNstack!", "", "-"}));
    ClearDiagnostics();
    // Pushing 1 up to Capacity makes the top value equal to the count. If the extra -1 were
    // stored, or overwrote the top, the Pop below would return -1 instead of Capacity.
    for (int i = 1; i <= TUPNStack::Capacity; ++i)
        stack.Push(i);
    EXPECT_TRUE(DiagnosticEntries().empty());
    stack.Push(-1);
    EXPECT_EQ(stack.Count, TUPNStack::Capacity);
    EXPECT_EQ(stack.Pop(), TUPNStack::Capacity);
    EXPECT_EQ(DiagnosticEntries().front(), "Overflow of UPNStack, max 1000 Items");
}

TEST_F(InterpreterTest, StartsEveryEvaluationOnAnEmptyStack)
{
    UPNStack->Push(99);
    UPNStack->Push(98);
    EXPECT_DOUBLE_EQ(Evaluate("#5+1"), 5);
    // The sum would be 5 even with 98 and 99 lying underneath. Only the count of 0, where 2 would
    // remain, shows that the leftovers were dropped.
    EXPECT_EQ(UPNStack->Count, 0);
}

TEST_F(InterpreterTest, EvaluationAllocatesNothing)
{
    const char* formulas[] = {"#5+1", "(#5+#6)/2", "min(#6;#5;7)*2^3", "-#5^2+#7*pi()",
                              "max(#5;#6)>=2^0.5", "2^2000"};
    for (const char* text : formulas) {
        SCOPED_TRACE(text);
        TTestElement element(1, text);
        BuildDependencies();
        ASSERT_TRUE(element.SourceValid);
        // Compiling and SCOPED_TRACE may allocate, so they come before the switch, and the
        // expectations come after it is off. Only Interpret and Calculate are measured.
        AllocationCount = 0;
        CountAllocations = true;
        const double value = TInterpreter::Interpret(element.Postfix);
        Calculate(&element);
        CountAllocations = false;
        EXPECT_EQ(AllocationCount.load(), 0);
        EXPECT_EQ(element.SetValueCalls, 1);
        EXPECT_DOUBLE_EQ(element.Value, value);
    }
    RefreshList.clear();
}

TEST_F(DependencyTest, RegistersNumericInstrumentsOnceOnEachChannelTheyRead)
{
    // A repeated channel gives one registration but stays repeated in the instrument's own list:
    // #6-#5*#6 keeps 6, 5, 6 and is still one dependant of channel 6.
    TTestElement twice(1, "#5+#5");
    TTestElement both(1, "#6-#5*#6");
    TTestElement constant(1, "1+2");
    BuildDependencies();
    EXPECT_EQ(DependantsOf(5), (std::vector<TIxElementBase*>{&twice, &both}));
    EXPECT_EQ(DependantsOf(6), (std::vector<TIxElementBase*>{&both}));
    EXPECT_TRUE(twice.SourceValid && both.SourceValid && constant.SourceValid);
    EXPECT_EQ(both.Channels.Items, (std::vector<int32_t>{6, 5, 6}));
    EXPECT_EQ(Describe(both.Postfix), "#6 #5 #6 * -");
}

TEST_F(DependencyTest, FormulaThatDoesNotCompileRegistersNowhereAndGetsNoValue)
{
    TTestElement parseFault(1, "#5+");
    // Channel 1000 lies just past the table's last index, 999. The valid #5 before it must not be
    // registered either, which the loop over all channels checks.
    TTestElement lexFault(1, "#5+#1000");
    TTestElement empty(1, "  ");
    BuildDependencies();
    for (TTestElement* element : {&parseFault, &lexFault, &empty}) {
        SCOPED_TRACE(element->Source);
        EXPECT_FALSE(element->SourceValid);
        Calculate(element);
        EXPECT_EQ(element->SetValueCalls, 0);
    }
    for (int channel = 0; channel < 1000; ++channel)
        ASSERT_EQ(Terminal->Kanal[channel].Dependants.Count(), 0) << channel;
}

TEST_F(DependencyTest, TextAndOutputInstrumentsRegisterOnTheirFirstChannelOnly)
{
    TTestElement label(2, "#7");
    TTestElement longer(2, "#8+#9");
    // A text without a channel is still a valid source; it just has nowhere to register.
    TTestElement noChannel(2, "'abc'");
    TTestElement button(3, "#13");
    BuildDependencies();
    EXPECT_EQ(DependantsOf(7), (std::vector<TIxElementBase*>{&label}));
    EXPECT_EQ(DependantsOf(8), (std::vector<TIxElementBase*>{&longer}));
    EXPECT_TRUE(DependantsOf(9).empty());
    EXPECT_EQ(DependantsOf(13), (std::vector<TIxElementBase*>{&button}));
    EXPECT_TRUE(longer.SourceValid && noChannel.SourceValid && button.SourceValid);
    EXPECT_TRUE(longer.Postfix.empty()) << "text formulas are not parsed";
}

TEST_F(DependencyTest, ChannelTextReachesOnlyTextInstrumentsAndNumbersOnlyNumericOnes)
{
    TTestElement label(2, "#7");
    TTestElement display(1, "#7*2");
    TTestElement button(3, "#7");
    BuildDependencies();
    // A marker that shows afterwards whose Text was written. All three instruments depend on #7,
    // so both loops reach each of them and the calls themselves must pass over the wrong kinds.
    for (TTestElement* element : {&label, &display, &button})
        element->Text = "unchanged";

    // What the decoder does for #7SHallo; and then for #7F3;
    Terminal->Kanal[7].Text = "Hallo";
    for (void* dependant : Terminal->Kanal[7].Dependants.Items)
        CalculateText(static_cast<TIxElementBase*>(dependant));
    Terminal->Kanal[7].Value = 3;
    for (void* dependant : Terminal->Kanal[7].Dependants.Items)
        Calculate(static_cast<TIxElementBase*>(dependant));

    EXPECT_EQ(label.Text, "Hallo");
    EXPECT_FALSE(label.ValueIsNumber);
    EXPECT_EQ(label.SetValueCalls, 0);
    EXPECT_EQ(display.Text, "unchanged");
    EXPECT_EQ(display.SetValueCalls, 1);
    EXPECT_DOUBLE_EQ(display.Value, 6);
    EXPECT_EQ(button.Text, "unchanged");
    EXPECT_EQ(button.SetValueCalls, 0);
}

TEST_F(DependencyTest, BuildingTwiceGivesTheSameListsWithoutDuplicates)
{
    TTestElement a(1, "-#5^2+#6", true);
    TTestElement b(2, "#6", true);
    TTestElement c(1, "min(#6;#5)");
    TTestElement d(1, "#6+");
    // Records the lists as text rather than by token address, so a second build that creates new
    // tokens with the same content compares equal.
    auto snapshot = [&] {
        std::vector<std::string> state;
        for (int channel : {5, 6})
            state.push_back(std::to_string(DependantsOf(channel).size()));
        for (TTestElement* e : {&a, &b, &c, &d})
            state.push_back(Describe(e->Tokens) + "|" + Describe(e->Postfix) + "|"
                            + std::to_string(e->Channels.Count()) + "|" + std::to_string(e->SourceValid));
        return state;
    };
    BuildDependencies();
    const auto first = snapshot();
    const auto firstOn6 = DependantsOf(6);
    BuildDependencies();
    EXPECT_EQ(snapshot(), first);
    EXPECT_EQ(DependantsOf(6), firstOn6);
    EXPECT_EQ(firstOn6, (std::vector<TIxElementBase*>{&a, &b, &c}));
    // Two builds must still leave each refreshed instrument in the list once.
    EXPECT_EQ(RefreshList, (std::vector<TIxElementBase*>{&a, &b}));
}

TEST_F(DependencyTest, RebuildFollowsAChangedFormula)
{
    TTestElement element(1, "#5");
    BuildDependencies();
    element.Source = "#6*2";
    BuildDependencies();
    EXPECT_TRUE(DependantsOf(5).empty());
    EXPECT_EQ(DependantsOf(6), (std::vector<TIxElementBase*>{&element}));
    element.Source = "#6*";
    BuildDependencies();
    EXPECT_TRUE(DependantsOf(6).empty());
    EXPECT_FALSE(element.SourceValid);
    // After the failed third build the list may be empty or partly filled, but each pointer left
    // in it must belong to a token the instrument still owns. The search compares addresses only,
    // so a stale pointer is detected without being dereferenced.
    for (const TToken* token : element.Postfix) {
        const bool live = std::any_of(element.Tokens.begin(), element.Tokens.end(),
                                      [token](const auto& t) { return t.get() == token; });
        EXPECT_TRUE(live) << "the postfix list refers to a freed token";
    }
}

TEST_F(DependencyTest, WaitsForTheDecoderLockAndReleasesIt)
{
    TTestElement element(1, "#5");
    std::atomic<long> builderId{0};
    std::atomic<bool> done{false};
    // The fixture's address serves as the owner tag, and it is checked again below while the
    // builder waits.
    Terminal->LockDecoder(this);
    std::thread builder([&] {
        // Published before the build starts, so the main thread can look up this thread's state; 0
        // means it has not got this far.
        builderId = syscall(SYS_gettid);
        BuildDependencies();
        done = true;
    });
    // The build goes to sleep on the lock and stays asleep while the decoder holds it.
    const bool asleep =
        PortTest::WaitUntil([&] { return builderId != 0 && SleepingIn(builderId) == SYS_futex; });
    EXPECT_TRUE(asleep) << "the build thread never waited";
    // Checking done proves something only because the thread was first seen asleep in a futex
    // call; otherwise it might simply not have started yet.
    EXPECT_FALSE(done.load()) << "the build ran while a decoder held the lock";
    EXPECT_TRUE(DependantsOf(5).empty());
    EXPECT_EQ(Terminal->DecoderOwner.load(), this);
    // Must come before join, which would otherwise wait forever for a builder blocked on this
    // lock. The checks above are EXPECTs, so a failure there still reaches the unlock and the
    // join.
    Terminal->UnlockDecoder();
    EXPECT_TRUE(PortTest::WaitUntil([&] { return done.load(); }));
    builder.join();
    EXPECT_EQ(DependantsOf(5), (std::vector<TIxElementBase*>{&element}));
    EXPECT_EQ(Terminal->DecoderOwner.load(), nullptr);
}
