#include "protocol/uTerminal.h"

#include <QTimer>

#include "instruments/uIxElementBase.h"

TTerminal* Terminal = nullptr;

void TKanal::AddDependant(TIxElementBase* element)
{
    if (!Dependants.Contains(element))
        Dependants.Add(element);
}

TTerminal::TTerminal()
{
    ClearChannels();
    AliveTimer = new QTimer();
    AliveTimer->setInterval(400);
    QObject::connect(AliveTimer, &QTimer::timeout, [this] { AliveTick(); });
}

TTerminal::~TTerminal()
{
    delete AliveTimer;
}

void TTerminal::ClearChannels()
{
    for (TKanal& kanal : Kanal) {
        kanal.Value = 0.0;
        kanal.Dependants.Clear();
    }
}

void TTerminal::AddDependant(int channel, TIxElementBase* element)
{
    Kanal[channel].AddDependant(element);
}

void TTerminal::ClearDependants()
{
    for (TKanal& kanal : Kanal)
        kanal.Dependants.Clear();
}

void TTerminal::RemoveDependant(TIxElementBase* element)
{
    TDecoderLock lock(this);
    for (TKanal& kanal : Kanal)
        kanal.Dependants.Remove(element);
}

void TTerminal::LockDecoder(const void* owner)
{
    DecoderMutex.lock();
    DecoderOwner.store(owner);
}

void TTerminal::UnlockDecoder()
{
    DecoderOwner.store(nullptr);
    DecoderMutex.unlock();
}
