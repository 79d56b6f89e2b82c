#pragma once
// The widget-free part of every instrument: kind, name, formula and its compiled form, the
// last delivered value, the flags for refresh, streaming and saving, and the virtual
// operations through which the channel table and the main window drive it.
// TIxElement (uIxControls) adds the widget.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formula/UFormulaDependant.h"
#include "projects/uFileObject.h"

// The formula part comes first: the channel table keeps its dependants as untyped references
// of TChannelDependant, which then share the element's address.
class TIxElementBase : public TFormulaDependant, public TFileObject {
public:
    TIxElementBase();           // joins ElementList (GUI thread)
    ~TIxElementBase() override; // leaves every list (see Detach)
    TIxElementBase(const TIxElementBase&) = delete;
    TIxElementBase& operator=(const TIxElementBase&) = delete;

    // Leaves ElementList, RefreshList and every channel's dependants (taking the decoder
    // lock), then deletes the element. After it no refresh pass or decoded command reaches it.
    void Destroy();
    // The first half of Destroy; safe to call more than once. GUI thread.
    void Detach();

    int Kind = 0;
    std::string ElemName;  // at most 32 characters; file key "denom"
    std::string TypeName;  // class tag for the diagnostic log
    // Source, InputKind, Tokens, Postfix, Code, SourceValid and Channels: TFormulaDependant.
    bool Refreshed = false;
    bool IsSubElement = false;
    bool HideInRunMode = false;
    bool Streams = false;
    double Value = 0.0;
    std::string Text;
    bool ValueIsNumber = false;
    // The delivered state as the last copy step took it; the show step reads only this.
    // GUI thread.
    struct TDelivered {
        double Value = 0.0;
        std::string Text;
        bool IsNumber = false;
    };
    TDelivered Shown;
    bool FrameLocked = false;
    // The name and the formula in the instrument's caption, for the kinds whose name or formula
    // row has a "Zeigen" box; the others leave them alone. GUI thread.
    bool ShowName = false;
    bool ShowSource = false;

    // Delivery from the decoder: on the decoding thread, under the decoder lock. Store only.
    void SetValue(double value) override;
    void SetText(std::string_view text) override;
    // The channel table's notifications run the formula: Calculate and CalculateText.
    void NumberArrived() override;
    void TextArrived() override;

    // The refresh, in two steps on the GUI thread. The alive tick runs the copy step of every
    // refreshed instrument under the decoder lock, releases it, then runs their show steps, so
    // no widget call, repaint or replot ever holds up a reader thread.
    //
    // Copy step, under the decoder lock: copy what the readers delivered into what the show
    // step reads (the base copies Value, Text and ValueIsNumber into Shown). No widget call.
    virtual void TakeSnapshot();
    // Show step, outside the decoder lock: show the copy (set a text, update(), queue a
    // replot). Reads only what TakeSnapshot copied, never Value or Text.
    virtual void ShowSnapshot() {}
    // Both steps at once, for an instrument's own constructor, setters and ResetValue and for
    // the tests: the copy under the decoder lock of Terminal (when there is one), then the
    // show. Not while this thread holds the decoder lock.
    void Refresh();
    // Runs step under the decoder lock of Terminal (when there is one), as a delivery runs: for
    // a GUI-thread write of what the readers also write ("Werte löschen" resetting Value or
    // Text). Not while this thread holds the decoder lock.
    void UnderDecoderLock(const std::function<void()>& step);

    // GUI thread.
    virtual void ResetValue() {}
    virtual void StreamStart() {}
    virtual void StreamStop() {}
    virtual void UpdateCaption() {}
    virtual void SourceChanged() {}
    // The connection is about to end (a disconnect, also after a lost interface): the
    // interfaces are still open, so this is the last moment to send. GUI thread.
    virtual void ConnectionEnding() {}

    // Re-fits the edit frame to the element unless FrameLocked. GUI thread.
    void UpdateEditFrame();
    void SetFrameLocked(bool locked);

    // Accessors of the name and formula rows and entries. GUI thread.
    std::string GetElemName() const { return ElemName; }
    void SetElemName(const std::string& name);
    std::string GetSource() const { return Source; }
    void SetSource(const std::string& source);
    // Accessors of the show flags: store, UpdateCaption, UpdateEditFrame. GUI thread.
    bool GetShowName() const { return ShowName; }
    void SetShowName(bool show);
    bool GetShowSource() const { return ShowSource; }
    void SetShowSource(bool show);

    // Loading a project: the edit frame is fitted once, after the last entry (apply), instead
    // of after every entry.
    void LoadEntries(const std::function<void()>& apply) override;

protected:
    // The widget layer re-fits the element's edit frame here.
    virtual void FitEditFrame() {}

private:
    bool Detached = false;
};

// Every element in creation order (sub-elements included). GUI thread.
extern std::vector<TIxElementBase*> ElementList;
// The elements with Refreshed set, in ElementList order; rebuilt by RebuildRefreshList.
extern std::vector<TIxElementBase*> RefreshList;

void RebuildRefreshList();

// The dependency build: compiles the formula of every element of ElementList and registers
// each on the channels it reads (CompileFormula), after emptying every channel's dependants;
// ends with RebuildRefreshList. GUI thread; holds the decoder lock for its whole run.
void BuildDependencies();
