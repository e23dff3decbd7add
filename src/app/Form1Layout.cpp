// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BatchLock.h"
#include "app/CaptionProgressBar.h"
#include "app/Form1.h"
#include "app/PointerFeedback.h"
#include "app/PreviewControls.h"
#include "app/ResponseCurve.h"
#include "app/StopQuestion.h"
#include "app/UnfilledSlider.h"
#include "app/WindowPalette.h"
#include "app/WindowCommandLine.h"
#include "filelist/FileListView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {
// Twips are 1/1440 inch, so at 96 pixels per inch a pixel is 15 twips; every Twips() rectangle is
// divided by this one fixed ratio, whatever the screen's real density.
constexpr int TwipsPerPixel = 15;
// Pixel height of the strip added under the designed window. The window's fixed height, the band's
// rectangle and the response curve's height (64 - 8 = 56) all derive from it, so changing it moves
// them together.
constexpr int PreviewBandHeight = 64;

// A position and size given in twips, as the window's layout is drawn up.
QRect Twips(int left, int top, int width, int height)
{
    // Rounds to the nearest pixel: 120 twips give 8 px, 2535 give 169 px and 405 give 27 px.
    // Negative twips stay negative, as in Command1's -720, which gives -48.
    const auto px = [](int twips) { return qRound(double(twips) / TwipsPerPixel); };
    return {px(left), px(top), px(width), px(height)};
}

// Returns the widget with its own type, so one expression can create, name and place it. The
// object name is what later findChild lookups, such as the preview band's, depend on.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, const QRect& geometry)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(geometry);
    return widget;
}

// Push buttons get a larger bold face than the window's 9-point bold Arial, set on each button.
QFont ButtonFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry)
{
    auto* button = Place(new QPushButton(caption, parent), name, geometry);
    button->setFont(ButtonFont());
    return button;
}

// Bass and treble share this setup. The geometry is relative to the slider's frame. The range runs
// from -40 to 40 and starts at 0, which gives nine ticks at steps of 10, and PageUp/PageDown move
// by 5.
QSlider* MakeSlider(QWidget* parent, const char* name)
{
    auto* slider = Place(new UnfilledSlider(parent), name, Twips(1200, 240, 5400, 480));
    slider->setRange(-40, 40);
    slider->setValue(0);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(10);
    slider->setPageStep(5);
    return slider;
}
}  // namespace

// The order matters. The widgets must exist before tab order, descriptions and pointer feedback
// refer to them, and FileListCommands needs the built list and the pointer feedback. Handlers are
// connected only once every part exists.
Form1::Form1(Dialogs& dialogs, QString programFolder, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), programFolder_(std::move(programFolder)), notifier_(DesktopFileName)
{
    setObjectName(QStringLiteral("Form1"));
    BuildLayout();
    SetTabOrder();
    DescribeControls();
    SetUpPointerFeedback();
    // The lambda reads closed_ on each call, so the commands see whether the window has closed at
    // that moment, not its state at construction.
    fileListCommands_ = std::make_unique<FileListCommands>(
        *fileList_, dialogs_, *this, programFolder_, [this] { return closed_; });
    ConnectEffectHandlers();
    ConnectFileListHandlers();
    ConnectConversionHandlers();
    ConnectAfterBatchCommands();
    SetUpKeyboard();
    SetUpBatchLock();
}

void Form1::BuildLayout()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    font.setBold(true);
    setFont(font);
    // The designed window, and below it a band for the preview.
    setFixedSize(536, 613 + PreviewBandHeight);
    // Makes the widget paint its palette's background, so the colours ShowSystemColours sets show
    // behind the controls.
    setAutoFillBackground(true);
    ShowSystemColours();
    // Re-applies the colours whenever the system's colours change while the window is open.
    WhenSystemColoursChange(this, [this] { ShowSystemColours(); });

    // At -48 px with a width of 41 px, this button lies wholly left of the window's edge. It keeps
    // the window's smaller font rather than the button font.
    command1_ = MakeButton(this, "Command1", QStringLiteral("Command1"), Twips(-720, 2640, 615, 495));
    command1_->setFont(font);

    // 520 x 169 px at (8, 8). The drag cursor is loaded from the program's folder.
    fileList_ = Place(new FileListView(this), "ListView1", Twips(120, 120, 7800, 2535));
    fileList_->SetDragCursorFile(programFolder_ + QStringLiteral("/drag.ico"));
    fileList_->setToolTip(QStringLiteral("Drag and drop files here. Double-click item to remove it. "
                                         "Move | line to right and out of window to reveal full names."));

    progressBar_ = Place(new CaptionProgressBar(this), "ProgressBar1", Twips(120, 8680, 7800, 405));
    progressBar_->SetCaption(QStringLiteral("Progress Bar"));

    // The button rows use two columns at 8 px and 272 px, each 256 px wide, and together they span
    // the list's width.
    addFilesButton_ = MakeButton(this, "PushButton1", QStringLiteral("&Add MP3 File(s)"), Twips(120, 2750, 3840, 405));
    addFolderButton_ = MakeButton(this, "PushButton3", QStringLiteral("Add All MP3 File(s) In &Folder"),
                                  Twips(4080, 2750, 3840, 405));
    startButton_ = MakeButton(this, "PushButton2", QStringLiteral("&Start Converting"), Twips(120, 8160, 7800, 405));
    clearButton_ = MakeButton(this, "PushButton4", QStringLiteral("&Clear List"), Twips(120, 3260, 3840, 405));
    samplesButton_ = MakeButton(this, "PushButton5", QStringLiteral("&Load Sample/Example Files"),
                                Twips(4080, 3260, 3840, 405));

    // The frames are created in the order bass, bitrate, treble but stacked bass (y 247 px),
    // treble (303 px), bitrate (358 px). The tab order set later follows the creation order, not
    // the on-screen order.
    bassFrame_ = Place(new QGroupBox(BassCaption, this), "Frame3", Twips(120, 3705, 7800, 765));
    bassSlider_ = MakeSlider(bassFrame_, "Slider1");
    bassDecreaseLabel_ = Place(new QLabel(QStringLiteral("Decrease"), bassFrame_), "Label1", Twips(240, 300, 825, 225));
    bassIncreaseLabel_ = Place(new QLabel(QStringLiteral("Increase"), bassFrame_), "Label2", Twips(6720, 300, 750, 225));

    bitrateFrame_ = Place(new QGroupBox(QStringLiteral("&Kilobits Per Second"), this), "Frame4",
                          Twips(120, 5370, 7800, 800));
    bitrateBox_ = Place(new QComboBox(bitrateFrame_), "Combo1", Twips(240, 300, 7320, 345));
    // The typed text stays in the edit field and is never added to the list of entries.
    bitrateBox_->setEditable(true);
    bitrateBox_->setInsertPolicy(QComboBox::NoInsert);

    trebleFrame_ = Place(new QGroupBox(TrebleCaption, this), "Frame5", Twips(120, 4545, 7800, 765));
    trebleSlider_ = MakeSlider(trebleFrame_, "Slider2");
    trebleIncreaseLabel_ = Place(new QLabel(QStringLiteral("Increase"), trebleFrame_), "Label3",
                                 Twips(6720, 300, 750, 225));
    trebleDecreaseLabel_ = Place(new QLabel(QStringLiteral("Decrease"), trebleFrame_), "Label4",
                                 Twips(240, 300, 825, 225));

    saveFrame_ = Place(new QGroupBox(QStringLiteral("Save Option"), this), "Frame2", Twips(120, 6230, 7800, 1815));
    saveToFolderOption_ = Place(new QRadioButton(QStringLiteral("Save results t&o this folder:"), saveFrame_),
                                "Option1", Twips(240, 300, 3615, 255));
    // Option1 starts selected. The radio buttons share a parent, so they are mutually exclusive
    // and Option2 starts unselected.
    saveToFolderOption_->setChecked(true);
    saveBesideOriginalOption_ = Place(
        new QRadioButton(QStringLiteral("Save results &in folder of original file"), saveFrame_), "Option2",
        Twips(240, 1410, 3615, 255));
    keepOriginalsBox_ = Place(new QCheckBox(QStringLiteral("Keep ori&ginals in the Trash"), saveFrame_), "Check1",
                              Twips(3960, 1410, 3615, 255));
    keepOriginalsBox_->setChecked(true);
    undoAction_ = new QAction(UndoLastBatchCaption, fileList_);
    fileList_->addAction(undoAction_);
    // Right-clicking the list shows the actions added to it, here the undo action.
    fileList_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // An untitled frame inside the save frame holds the folder box and its browse button. Start-up
    // enables it only while "save to this folder" is selected.
    folderFrame_ = Place(new QGroupBox(saveFrame_), "Frame1", Twips(480, 510, 6840, 810));
    outputFolderBox_ = Place(new QLineEdit(folderFrame_), "Text1", Twips(240, 300, 5670, 345));
    browseButton_ = MakeButton(folderFrame_, "PushButton7", QStringLiteral("..."), Twips(6000, 300, 600, 345));

    // The preview's controls at the band's left, and at its right what the amounts do to the sound.
    auto* previewBand = Place(new QWidget(this), "PreviewBand", QRect(0, 609, 536, PreviewBandHeight));
    // The preview keeps references to the list and both sliders. All of them are children of this
    // window, so they live as long as the preview's band does.
    previewControls_ = new PreviewControls(previewBand, *fileList_, *bassSlider_, *trebleSlider_);
    // The curve spans x 280 to 528, leaving an 8 px margin in the 536 px window, and is 56 px
    // tall, 4 px below the band's top.
    Place(new ResponseCurve(bassSlider_, trebleSlider_, previewBand), "ResponseCurve",
          QRect(280, 4, 248, PreviewBandHeight - 8));
}

void Form1::SetTabOrder()
{
    QList<QWidget*> order{command1_,    fileList_,         progressBar_,       addFilesButton_,
                                addFolderButton_, startButton_,  clearButton_,       samplesButton_,
                                bassFrame_,   bassSlider_,       bitrateFrame_,      bitrateBox_,
                                trebleFrame_, trebleSlider_,     saveFrame_,         saveToFolderOption_,
                                saveBesideOriginalOption_,       keepOriginalsBox_,  folderFrame_,       outputFolderBox_,
                                browseButton_};
    order += previewControls_->Controls();
    // Each call puts one control right after the one before it, so the whole list becomes a single
    // chain, with the preview controls last.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The off-window button takes the first focus, so no visible control shows it.
    command1_->setFocus();
}

void Form1::SetUpPointerFeedback()
{
    // IsBusy is asked on each mouse move, so the hourglass of a long operation is never replaced.
    pointerFeedback_ = new PointerFeedback(*this, [this] { return IsBusy(); });
    const QList<QWidget*> buttons{addFilesButton_, startButton_,   addFolderButton_,
                                  clearButton_,    samplesButton_, browseButton_};
    const QList<QWidget*> areas{this,         folderFrame_,     saveFrame_,       bassFrame_,
                                bitrateFrame_, trebleFrame_,    outputFolderBox_, fileList_->viewport()};
    for (QWidget* button : buttons)
        pointerFeedback_->ShowHandOver(button);
    for (QWidget* area : areas)
        pointerFeedback_->ShowArrowOver(area);
}
