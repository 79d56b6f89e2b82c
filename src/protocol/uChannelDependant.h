#pragma once
// What the channel table knows of the instruments registered on a channel: that they are to
// be told when the channel receives a number or a text. The instrument base implements it by
// running the instrument's formula (TFormulaDependant, uIxElementBase).
class TChannelDependant {
public:
    virtual ~TChannelDependant() = default;

    // A channel this dependant is registered on has just stored a number (an F command) or a
    // text (an S command). Decoding thread, under the decoder lock; store only, never block.
    virtual void NumberArrived() = 0;
    virtual void TextArrived() = 0;
};
