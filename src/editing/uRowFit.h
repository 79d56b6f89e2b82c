#pragma once
// Rows give their texts the room they need. The rows place their controls at fixed pixel
// positions made for the fonts of another system; with a wider font a caption or check box
// would be cut or run into its field. Fitting widens such a control and moves or narrows the
// fields beside it; a help text grows its row until its last line shows. Positions change
// only where a text needs it. GUI thread only.
class QWidget;
class TEEListing;

// Widens the row's labels and check boxes to their texts and keeps the fields clear of them.
void FitRowTexts(QWidget* row);
// Fits every row of the listing, then stacks the rows again (a help row may have grown).
void FitListingTexts(TEEListing& listing);
