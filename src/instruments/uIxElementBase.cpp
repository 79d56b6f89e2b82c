#include "instruments/uIxElementBase.h"

#include <algorithm>

#include "common/uConvert.h"
#include "protocol/uTerminal.h"

std::vector<TIxElementBase*> ElementList;
std::vector<TIxElementBase*> RefreshList;

namespace {
void EraseFrom(std::vector<TIxElementBase*>& list, const TIxElementBase* element)
{
    list.erase(std::remove(list.begin(), list.end(), element), list.end());
}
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
