/*
 * Puts together the fixed texts of the About dialog from a few constants shared in this file. Each
 * call builds a fresh string and keeps no state, so the functions can be called in any order and
 * as often as wanted. The constants are set up during static initialization, so code that runs
 * before main() in another source file must not rely on these functions.
 */
#include "about/about_texts.h"

#include <QStringList>

namespace about {
namespace {

const QString kLineBreak = QStringLiteral("\r\n");
// Built at run time from a count and a character: 43 hyphens, the rule that frames and divides the
// contact block.
const QString kRule = QString(43, QLatin1Char('-'));

// The maker's contact data.
const QString kDepartment = QStringLiteral("Texture Tools Department");
const QString kPostalCodeAndTown = QStringLiteral("12345 Brunnfeld");
const QString kTelephone = QStringLiteral("0123 456789-0");
const QString kFax = QStringLiteral("0123 456789-9");
const QString kDeveloper = QStringLiteral("Mara Lindqvist");

}  // namespace

QString DescriptionText() {
    return QStringLiteral("Show and delete textures.") + kLineBreak +
           QStringLiteral("Deleted files are reserved in the recycle-bin of Windows!");
}

QString ContactBlock() {
    // join() puts the break only between entries: nine entries get eight breaks, and the block
    // ends with a rule, not an empty line.
    return QStringList{kRule,
                       kDepartment,
                       kRule,
                       kPostalCodeAndTown,
                       QStringLiteral("Fon ") + kTelephone,
                       QStringLiteral("Fax ") + kFax,
                       kRule,
                       QStringLiteral("Developing") + QStringLiteral(": ") + kDeveloper,
                       kRule}
        .join(kLineBreak);
}

QString DisclaimerFirstParagraph() {
    // The compiler joins the pieces into one literal without adding anything, so each piece but
    // the last must end in its own space.
    return QStringLiteral(
        "This software (the \"product\") is provided by Zelvik Softworks \"as is\", without "
        "warranty of any kind, whether express or implied. To the maximum extent permitted by "
        "applicable law, Zelvik Softworks disclaims all warranties and conditions, express or "
        "implied, including but not limited to the implied warranties of merchantability, "
        "fitness for a particular purpose, title and non-infringement. To the maximum extent "
        "permitted by applicable law, in no event shall Zelvik Softworks be liable for any "
        "special, incidental, indirect or consequential damages whatsoever (including, without "
        "limitation, damages for loss of data, loss of profits or business interruption) arising "
        "out of the use of or the inability to use the product, even if Zelvik Softworks has "
        "been advised of the possibility of such damages. The entire risk arising out of the use "
        "or performance of the product remains with the recipient, together with any resulting "
        "liability.");
}

QString DisclaimerText() {
    // The first break ends the heading's line, the second makes the empty line below it.
    return QStringLiteral("DISCLAIMER:") + kLineBreak + kLineBreak + DisclaimerFirstParagraph() +
           QStringLiteral(
               "Because some states/jurisdictions do not allow the exclusion or limitation of "
               "liability for consequential or incidental damages, the above limitation may not "
               "apply to the recipient.");
}

}  // namespace about
