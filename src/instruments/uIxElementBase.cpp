#include "instruments/uIxElementBase.h"

#include <algorithm>
#include <optional>

#include "common/uConvert.h"
#include "interfaces/uConnection.h"
#include "projects/uFileLoader.h"
#include "protocol/uTerminal.h"

std::vector<TIxElementBase*> ElementList;
std::vector<TIxElementBase*> RefreshList;

namespace {
void EraseFrom(std::vector<TIxElementBase*>& list, const TIxElementBase* element)
{
    list.erase(std::remove(list.begin(), list.end(), element), list.end());
}

// The instruments as connection control drives them. By index throughout: the lists are not
// changed by these calls, but never walk a stale iterator.
class TElementInstruments final : public TConnectionInstruments {
public:
    void StartStreams() override
    {
        for (size_t i = 0; i < ElementList.size(); ++i)
            if (ElementList[i]->Streams)
                ElementList[i]->StreamStart();
    }
    void StopStreams() override
    {
        for (size_t i = 0; i < ElementList.size(); ++i)
            if (ElementList[i]->Streams)
                ElementList[i]->StreamStop();
    }
    void ConnectionEnding() override
    {
        for (size_t i = 0; i < ElementList.size(); ++i)
            ElementList[i]->ConnectionEnding();
    }
    void Refresh() override
    {
        {
            // Copy step, under the decoder lock held by the table itself: only the copies the
            // readers must not disturb. Without a channel table no reader can deliver.
            std::optional<TDecoderLock> lock;
            if (Terminal)
                lock.emplace(*Terminal, Terminal);
            for (size_t i = 0; i < RefreshList.size(); ++i)
                RefreshList[i]->TakeSnapshot();
        }
        // Show step, outside it: the readers decode while the instruments draw their copies.
        for (size_t i = 0; i < RefreshList.size(); ++i)
            RefreshList[i]->ShowSnapshot();
    }
};

TElementInstruments ElementInstruments;

// Every instrument except the sub-elements, which their owner saves and destroys.
void CollectSavedElements(std::vector<TFileObject*>& objects)
{
    for (TIxElementBase* element : ElementList)
        if (!element->IsSubElement)
            objects.push_back(element);
}

// Last to first; destroying an element may take its sub-elements with it, so the index is
// held inside the shrinking list.
void DestroyProjectElements()
{
    for (size_t i = ElementList.size(); i > 0;) {
        --i;
        TIxElementBase* element = ElementList[i];
        if (!element->IsSubElement)
            element->Destroy();
        i = std::min(i, ElementList.size());
    }
    ElementList.clear();
}

// From program start, connection control drives the instruments of ElementList and a project
// file holds them after the interfaces.
[[maybe_unused]] const bool ElementsJoined = [] {
    TConnection::Instruments = &ElementInstruments;
    JoinProjectFile(TProjectRank::Instruments,
                    TProjectList{&CollectSavedElements, &DestroyProjectElements, true});
    return true;
}();
} // namespace

TIxElementBase::TIxElementBase()
{
    ElementList.push_back(this);
}

TIxElementBase::~TIxElementBase()
{
    Detach();
}

void TIxElementBase::Detach()
{
    if (Detached)
        return;
    Detached = true;
    EraseFrom(ElementList, this);
    EraseFrom(RefreshList, this);
    if (Terminal)
        Terminal->RemoveDependant(this);
}

void TIxElementBase::Destroy()
{
    Detach();
    delete this;
}

void TIxElementBase::SetValue(double value)
{
    Value = value;
    ValueIsNumber = true;
}

void TIxElementBase::SetText(std::string_view text)
{
    Text.assign(text);
    ValueIsNumber = false;
}

void TIxElementBase::NumberArrived()
{
    Calculate(this);
}

void TIxElementBase::TextArrived()
{
    CalculateText(this);
}

void TIxElementBase::TakeSnapshot()
{
    Shown.Value = Value;
    Shown.Text = Text; // keeps its storage once it is large enough
    Shown.IsNumber = ValueIsNumber;
}

void TIxElementBase::Refresh()
{
    UnderDecoderLock([this] { TakeSnapshot(); });
    ShowSnapshot();
}

void TIxElementBase::UnderDecoderLock(const std::function<void()>& step)
{
    if (Terminal) {
        TDecoderLock lock(this);
        step();
    } else {
        step(); // headless tools without a channel table: no reader can deliver
    }
}

void TIxElementBase::UpdateEditFrame()
{
    if (!FrameLocked)
        FitEditFrame();
}

void TIxElementBase::SetFrameLocked(bool locked)
{
    FrameLocked = locked;
    if (!locked)
        UpdateEditFrame();
}

void TIxElementBase::LoadEntries(const std::function<void()>& apply)
{
    const bool wasLocked = FrameLocked;
    SetFrameLocked(true);
    apply();
    SetFrameLocked(wasLocked);
}

void TIxElementBase::SetElemName(const std::string& name)
{
    ElemName = CutText(name, 32);
    UpdateCaption();
    UpdateEditFrame();
}

void TIxElementBase::SetSource(const std::string& source)
{
    Source = CutText(source, 255);
    SourceChanged();
    UpdateEditFrame();
}

void TIxElementBase::SetShowName(bool show)
{
    ShowName = show;
    UpdateCaption();
    UpdateEditFrame();
}

void TIxElementBase::SetShowSource(bool show)
{
    ShowSource = show;
    UpdateCaption();
    UpdateEditFrame();
}

void RebuildRefreshList()
{
    RefreshList.clear();
    for (TIxElementBase* element : ElementList)
        if (element->Refreshed)
            RefreshList.push_back(element);
}

namespace {
const char BuildDependenciesOwner = 0; // identifies the build as holder of the decoder lock
} // namespace

void BuildDependencies()
{
    TDecoderLock lock(&BuildDependenciesOwner);
    Terminal->ClearDependants();
    for (TIxElementBase* element : ElementList)
        CompileFormula(*element);
    RebuildRefreshList();
}
