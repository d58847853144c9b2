// The View menu's Channels, Level, Layer and Exposure: which part of what the
// file holds the preview and the tiles show, and how bright its light.
#include <QActionGroup>
#include <QMenu>
#include <algorithm>
#include <utility>

#include "platform/picture/shared/wide_pixels.h"
#include "viewer/form1.h"

namespace viewer {
namespace {

// Twenty stops either way span every light a picture of floats holds.
constexpr int kMostExposureStops = 20;

}  // namespace

// Keys with Ctrl: the file list takes plain letters for type-ahead, and the
// arrows, Home, End, PgUp, PgDn and Del, with or without modifiers.
void Form1::createTextureMenus(QMenu* viewMenu) {
    // Menu items are built once and kept in members, so that updateTextureMenus can enable or
    // disable them as the shown image changes.
    QMenu* channels = viewMenu->addMenu(tr("Cha&nnels"));
    auto* group = new QActionGroup(channels);
    const std::pair<Channel, QString> choices[] = {{Channel::kColour, tr("&Colour")},
                                                   {Channel::kRed, tr("&Red")},
                                                   {Channel::kGreen, tr("&Green")},
                                                   {Channel::kBlue, tr("&Blue")},
                                                   {Channel::kAlpha, tr("&Alpha")}};
    // Counts up through the choices in their order: Ctrl+1 is Colour, Ctrl+5 is Alpha. The
    // checkerboard item below takes Ctrl+6, so a sixth channel would collide with it.
    int key = Qt::Key_1;
    for (const auto& [channel, caption] : choices) {
        QAction* item = addMenuItem(
            channels, caption, [this, channel] { mn_Channel_Click(channel); },
            QKeySequence(Qt::CTRL | Qt::Key(key++)));
        item->setCheckable(true);
        item->setChecked(channel == channel_);
        // A QActionGroup is exclusive by default, so checking one channel unchecks the one before.
        group->addAction(item);
        // The slot is the channel's enum value, not its place in the menu, so mnChannels_ needs
        // room for the largest value.
        mnChannels_[static_cast<std::size_t>(channel)] = item;
    }
    channels->addSeparator();
    mnCheckerboard_ = addMenuItem(
        channels, tr("Alpha over Chec&kerboard"), [this] { mn_Checkerboard_Click(); },
        QKeySequence(Qt::CTRL | Qt::Key_6));
    mnCheckerboard_->setCheckable(true);

    // Ctrl+L steps forward, Shift turns the step back and Alt returns to the start. Exposure below
    // follows the same scheme with E; layers have no key for the return.
    QMenu* levels = viewMenu->addMenu(tr("&Level"));
    mnNextLevel_ = addMenuItem(
        levels, tr("&Next Level"), [this] { mn_Level_Click(1); },
        QKeySequence(Qt::CTRL | Qt::Key_L));
    mnPreviousLevel_ = addMenuItem(
        levels, tr("&Previous Level"), [this] { mn_Level_Click(-1); },
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    mnTopLevel_ = addMenuItem(
        levels, tr("&Top Level"), [this] { mn_TopLevel_Click(); },
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));

    QMenu* layers = viewMenu->addMenu(tr("La&yer"));
    mnNextLayer_ = addMenuItem(
        layers, tr("N&ext Layer"), [this] { mn_Layer_Click(1); },
        QKeySequence(Qt::CTRL | Qt::Key_Y));
    mnPreviousLayer_ = addMenuItem(
        layers, tr("P&revious Layer"), [this] { mn_Layer_Click(-1); },
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y));

    QMenu* exposure = viewMenu->addMenu(tr("E&xposure"));
    mnBrighter_ = addMenuItem(
        exposure, tr("&Brighter"), [this] { mn_Exposure_Click(1); },
        QKeySequence(Qt::CTRL | Qt::Key_E));
    mnDarker_ = addMenuItem(
        exposure, tr("&Darker"), [this] { mn_Exposure_Click(-1); },
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    mnResetExposure_ = addMenuItem(
        exposure, tr("&Reset"), [this] { mn_ResetExposure_Click(); },
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    // Has to come last: updateTextureMenus checks only mnCheckerboard_ for null, then uses the
    // level, layer and exposure items too.
    updateTextureMenus();
}

// The choice stays in channel_ and applies to files loaded later as well.
void Form1::mn_Channel_Click(Channel channel) {
    channel_ = channel;
    showChosenImage();
}

void Form1::mn_Checkerboard_Click() {
    // Qt flips a checkable item before it reports the trigger, so isChecked() already gives the
    // new state.
    overCheckerboard_ = mnCheckerboard_->isChecked();
    showChosenImage();
}

void Form1::mn_Level_Click(int step) {
    // With 10 levels, a step of 1 from level 9 gives 10 and is clamped back to 9. The inner max
    // keeps the upper bound at 0 when there are no levels, as std::clamp needs bounds in order.
    level_ = std::clamp(level_ + step, 0, std::max(0, texture_.levels - 1));
    showChosenImage();
}

void Form1::mn_TopLevel_Click() {
    level_ = 0;
    showChosenImage();
}

// Steps through the faces when the texture is a cube, since those are its layers. The level stays
// as it is.
void Form1::mn_Layer_Click(int step) {
    layer_ = std::clamp(layer_ + step, 0, std::max(0, texture_.layers - 1));
    showChosenImage();
}

void Form1::mn_Exposure_Click(int stops) {
    // The range is -20 to 20 stops; a further step at either end changes nothing.
    exposureStops_ = std::clamp(exposureStops_ + stops, -kMostExposureStops, kMostExposureStops);
    showChosenImage();
}

void Form1::mn_ResetExposure_Click() {
    exposureStops_ = 0;
    showChosenImage();
}

// Level and layer go back to 0 because the new texture may have fewer of them, while channel,
// checkerboard and exposure carry over. A null texture clears the preview. Tiling is left to the
// caller, which sets the tile size first.
void Form1::showTexture(platform::picture::DecodedTexture texture) {
    texture_ = std::move(texture);
    level_ = 0;
    layer_ = 0;
    picImage().setPicture(texture_.isNull() ? QImage()
                                            : MakeChannelView(texture_.image(0, 0), channel_,
                                                              overCheckerboard_, exposureStops_));
    updateTextureMenus();
}

// Redraws the preview and tiles from the texture already held, without loading the file again. The
// menus are updated even when there is nothing to draw.
void Form1::showChosenImage() {
    updateTextureMenus();
    // A texture can still be held while no file is selected; it is not drawn then.
    if (texture_.isNull() || FileList().fileName().empty()) return;
    picImage().setPicture(MakeChannelView(texture_.image(level_, layer_), channel_,
                                          overCheckerboard_, exposureStops_));
    TileBackground();
}

void Form1::updateTextureMenus() {
    // Lets this be called before createTextureMenus has made the items.
    if (!mnCheckerboard_) return;
    const bool shown = !texture_.isNull();
    for (QAction* item : mnChannels_) item->setEnabled(shown);
    // Testing shown first keeps image() from being called on a null texture; the linear test below
    // relies on the same order.
    mnCheckerboard_->setEnabled(shown && texture_.image(level_, layer_).hasAlphaChannel());
    // With 4 levels, level 3 is the last: 3 + 1 < 4 fails and the item is disabled.
    mnNextLevel_->setEnabled(shown && level_ + 1 < texture_.levels);
    mnPreviousLevel_->setEnabled(shown && level_ > 0);
    mnTopLevel_->setEnabled(shown && level_ > 0);
    mnNextLayer_->setEnabled(shown && layer_ + 1 < texture_.layers);
    mnPreviousLayer_->setEnabled(shown && layer_ > 0);
    const bool linear =
        shown && platform::picture::HoldsLinearLight(texture_.image(level_, layer_));
    // Each item goes grey at the limit where mn_Exposure_Click would clamp. For images without
    // linear light all three are disabled, though exposureStops_ keeps its value.
    mnBrighter_->setEnabled(linear && exposureStops_ < kMostExposureStops);
    mnDarker_->setEnabled(linear && exposureStops_ > -kMostExposureStops);
    mnResetExposure_->setEnabled(linear && exposureStops_ != 0);
}

}  // namespace viewer
