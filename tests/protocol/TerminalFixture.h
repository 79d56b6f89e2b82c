#pragma once
// Test set-up shared by the channel-table and connection tests: a fresh global Terminal,
// Connection and evaluation stack per test, and an instrument that records what the decoder
// and the alive tick deliver.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/uConvert.h"
#include "formula/UInterpreter.h"
#include "instruments/uIxElementBase.h"
#include "interfaces/uConnection.h"
#include "protocol/uTerminal.h"

// Operator code of "+" in postfix lists.
constexpr int TestOpPlus = 12;

// An instrument that writes each delivery and refresh into a shared log as "<tag>=<value>",
// "<tag>:<text>" or "<tag>!" (the refresh's copy step), and can count its calls.
class TRecordingElement : public TIxElementBase {
public:
    TRecordingElement(std::string tag, std::vector<std::string>* log) : Tag(std::move(tag)), Log(log) {}

    void SetValue(double value) override
    {
        TIxElementBase::SetValue(value);
        if (Log)
            Log->push_back(Tag + "=" + RealToText(value));
    }
    void SetText(std::string_view text) override
    {
        TIxElementBase::SetText(text);
        if (Log)
            Log->push_back(Tag + ":" + std::string(text));
    }
    void TakeSnapshot() override
    {
        TIxElementBase::TakeSnapshot();
        ++Refreshes;
        RefreshOwner = Terminal->DecoderOwner.load();
        if (Log)
            Log->push_back(Tag + "!");
    }
    void StreamStart() override { ++StreamStarts; }
    void StreamStop() override { ++StreamStops; }

    // Formula "#<channel>+<addend>" compiled by hand, as the dependency build would.
    void CompileChannelPlus(int channel, int addend)
    {
        Tokens.push_back(std::make_unique<TChannelToken>(channel));
        Tokens.push_back(std::make_unique<TIntToken>(addend));
        Tokens.push_back(std::make_unique<TOperatorToken>(TestOpPlus));
        for (auto& token : Tokens)
            Postfix.push_back(token.get());
        Code.Build(Postfix);
        Channels.Add(channel);
        InputKind = 1;
        SourceValid = true;
    }
    // String input of one channel.
    void CompileTextOf(int channel)
    {
        Tokens.push_back(std::make_unique<TChannelToken>(channel));
        Postfix.push_back(Tokens.back().get());
        Channels.Add(channel);
        InputKind = 2;
        SourceValid = true;
    }

    std::string Tag;
    std::vector<std::string>* Log;
    int Refreshes = 0;
    int StreamStarts = 0;
    int StreamStops = 0;
    const void* RefreshOwner = nullptr;
};

class TerminalFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SavedSeparator = DecimalSeparator;
        Terminal = new TTerminal();
        Connection = new TConnection();
        UPNStack = new TUPNStack();
    }
    void TearDown() override
    {
        Connection->View = nullptr;
        Elements.clear(); // leave the channel table before it goes
        delete Connection;
        Connection = nullptr;
        delete Terminal;
        Terminal = nullptr;
        delete UPNStack;
        UPNStack = nullptr;
        DecimalSeparator = SavedSeparator;
    }

    TRecordingElement* AddElement(const std::string& tag)
    {
        Elements.push_back(std::make_unique<TRecordingElement>(tag, &Log));
        return Elements.back().get();
    }
    // A "#<channel>+<addend>" instrument registered on its channel.
    TRecordingElement* AddNumeric(const std::string& tag, int channel, int addend)
    {
        TRecordingElement* element = AddElement(tag);
        element->CompileChannelPlus(channel, addend);
        Terminal->AddDependant(channel, element);
        return element;
    }
    TRecordingElement* AddText(const std::string& tag, int channel)
    {
        TRecordingElement* element = AddElement(tag);
        element->CompileTextOf(channel);
        Terminal->AddDependant(channel, element);
        return element;
    }
    void DecodeLocked(std::string_view command)
    {
        TDecoderLock lock(this);
        Terminal->Decode(command);
    }

    std::vector<std::string> Log;
    std::vector<std::unique_ptr<TRecordingElement>> Elements;
    char SavedSeparator = ',';
};
