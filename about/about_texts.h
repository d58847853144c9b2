#pragma once

#include <QString>

// The texts the About dialog shows besides the version facts.
namespace about {

// What the program does, two lines joined by CR LF.
QString DescriptionText();
// The maker's contact block: nine lines joined by CR LF, none after the last.
QString ContactBlock();
// "DISCLAIMER:", an empty line, then the two paragraphs of the maker's legal
// text joined with nothing between them.
QString DisclaimerText();
// The first paragraph of the disclaimer alone (one line).
QString DisclaimerFirstParagraph();

}  // namespace about
