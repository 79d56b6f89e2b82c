#pragma once
// "Senden (hex)" on the terminal page: bytes typed by their values ("23 35 46 31 3B",
// "0x23354631 3B") go out unchanged on the terminal's interface. GUI thread throughout.
class QLineEdit;

namespace uTermSend {

// Sends the bytes the field's text stands for on the terminal's interface, as every send
// while connected (TConnection::SendToTerminalPort). A malformed text is marked on the field
// with the reason and sends nothing; a valid one takes the mark away. A text of blanks sends
// nothing.
void SendField(QLineEdit* field);
// While the user corrects a marked text: the mark goes as soon as the text is valid. An
// unmarked field is not marked while being typed into.
void RecheckField(QLineEdit* field);

} // namespace uTermSend
