// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "frontend/Dialogs.h"
#include "batch/BatchJob.h"
#include "batch/ConversionRequest.h"
#include "filelist/BusyPointer.h"
#include "filelist/FileListCommands.h"
#include "app/DesktopNotifier.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QWidget>
#include <memory>

class BatchLock;
class BatchProgress;
class CaptionProgressBar;
class FilesLeft;
class FocusRing;
class FileListView;
class PointerFeedback;
class PreviewControls;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

// The captions of the bass and treble frames at 0 dB; the marked letter with Alt moves to the
// frame's slider.
inline const QString BassCaption = QStringLiteral("&Bass");
inline const QString TrebleCaption = QStringLiteral("&Treble");
// The command that takes the last in-place batch back, in the closing box and the list's menu.
inline const QString UndoLastBatchCaption = QStringLiteral("Undo last batch");
// What the user may do about a batch once it has ended, in the closing box and the list's menu.
inline const QString TryFailedAgainCaption = QStringLiteral("Try failed again");
inline const QString RemoveConvertedCaption = QStringLiteral("Remove converted from list");
inline const QString OpenResultFolderCaption = QStringLiteral("Open result folder");

// The program's one window: its layout and start-up, the effect and output controls and the
// busy state. It owns the file list's commands, and the batch that "Start Converting" runs,
// which it hands its choices as they are at the press and whose signals it shows.
class Form1 : public QWidget, public BusyPointer {
    Q_OBJECT

public:
    Form1(Dialogs& dialogs, QString programFolder, QWidget* parent = nullptr);
    ~Form1() override;

    // Places the window whole on its screen; a screen too short for the layout (a scaled one)
    // shortens the list, then scrolls all but "Start Converting" and the progress bar.
    void FitOnScreen();
    // The start-up sequence; every step is reported on failure and start-up goes on.
    void Form_Load();
    const QString& ApplicationTitle() const { return applicationTitle_; }

    // The file list's commands, which the list's buttons, drops and keys run.
    FileListCommands& ListCommands() { return *fileListCommands_; }

    // Command handlers.
    void PushButton2_Click();
    // Converts the list's entries `rows` (1-based); every entry when none are given.
    void ConvertRows(const QList<int>& rows);
    // Converts again the entries the latest batch could not convert.
    void TryFailedAgain();
    // Removes the entries the latest batch converted.
    void RemoveConvertedEntries();
    // Takes back the batch `id`, the last one when empty, and shows what became of its files.
    void UndoBatch(const QString& id = {});
    void PushButton7_Click();
    void RefreshBassCaption();
    void RefreshTrebleCaption();

    // BusyPointer: the list's own work; the window is busy, with the hourglass, while that or a
    // batch runs.
    bool IsBusy() const override;
    void SetBusyPointer(bool busy) override;
    // True from the press of "Start Converting" until its batch has finished; a press then
    // does nothing.
    bool IsConverting() const { return job_ && job_->isRunning(); }
    // The batch that the controls ask for now, of the list's entries `rows` (1-based); of every
    // entry when none are given.
    ConversionRequest RequestFromControls(const QList<int>& rows = {}) const;

protected:
    // Closing the window during a batch ends the batch first; a folder walk ends at its next
    // pump of events.
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void SetTabOrder();
    void DescribeControls();
    void SetUpPointerFeedback();
    void ConnectEffectHandlers();
    void ConnectFileListHandlers();
    void ConnectConversionHandlers();
    void ConnectAfterBatchCommands();
    // The list's menu offers what applies to its marked rows, while no batch runs.
    void RefreshAfterBatchCommands();
    // `rows`, or every entry of the list when there are none.
    QList<int> RowsOrEvery(const QList<int>& rows) const;
    void SetUpKeyboard();
    void SetUpBatchLock();
    // Esc during a batch: asks, naming the files not converted yet, and stops the batch with its
    // closing message on Yes.
    void AskToStopConverting();

    // What the window shows of a running batch.
    void ShowFileStarted(const QString& inputPath);
    void ShowWaiting(int count);
    void ShowProgress(int done, int total);
    // A batch that ran long while the user was away is announced on the desktop.
    void ShowBatchEnded(const BatchResult& result);
    void SetProgressValue(double value);
    void ShowBusyPointer();
    // What the user may do while the latest batch is where it is.
    void ShowBatchState();
    void SetProgressCaption(const QString& caption);
    // The bar's caption for the file `fileName` under way, then `more`, with the batch's count and
    // time left after it; the file's name gives way in its middle so that they stay in view.
    QString CaptionWithCount(const QString& fileName, const QString& more = {}) const;
    // What the user may do about the batch just ended, in its closing box.
    QStringList AfterBatchActions(const BatchResult& result) const;
    void RunAfterBatchAction(const QString& action, const BatchResult& result);
    void OpenResultFolder();

    // Start-up steps.
    void ApplySkin();
    // The window's colours worked out from the system's: as designed, or as the skin has them.
    // They follow the system's when those change, to a dark scheme and back.
    void ShowSystemColours();
    void LoadHandPointer();
    void FillBitrateBox();
    void LoadOutputOption(QRadioButton* option, bool selected);
    void LoadKeepOriginals();

    // Change handling of the effect and output controls.
    void Slider1_Change();
    void Slider2_Change();
    void Combo1_Change();
    void Combo1_Click();
    void OutputOption_Click();
    void Check1_Click();
    // In place with the originals kept: where a disk cannot keep them, asks whether to replace
    // them for good; false when the batch is not to start.
    bool ConfirmKeepingOriginals(ConversionRequest& request);
    void Text1_Change();
    void SelectBitrateEntryMatchingText();
    // Stores a control's value; a store that cannot be written is told to the user.
    void SaveChoice(const QString& key, const QString& value);

    Dialogs& dialogs_;
    QString programFolder_;
    QString applicationTitle_;
    // Declared before the batch, which may still tell its end while the window goes.
    std::unique_ptr<BatchLock> batchLock_;
    std::unique_ptr<FilesLeft> filesLeft_;  // the latest batch's entries not yet done
    // The latest batch; kept until the next press, since it ends inside its own signal.
    std::unique_ptr<BatchJob> job_;
    QString fileName_;  // the name of the latest file started
    BatchProgress* batchProgress_ = nullptr;
    QString resultFolder_;  // where the latest batch put its first result
    QString lastBrowseFolder_;
    // Set while the user has been told that the store cannot be written.
    bool unsavedChoicesTold_ = false;
    // Set once the skin is applied: the window then takes the system's button face.
    bool skinned_ = false;
    // Set while the list adds files.
    bool listBusy_ = false;
    // Set once the window has closed: work still running inside a handler then stops.
    bool closed_ = false;
    PointerFeedback* pointerFeedback_ = nullptr;
    std::unique_ptr<FileListCommands> fileListCommands_;
    FocusRing* focusRing_ = nullptr;
    DesktopNotifier notifier_;
    QElapsedTimer batchClock_;

    QPushButton* command1_ = nullptr;
    FileListView* fileList_ = nullptr;
    CaptionProgressBar* progressBar_ = nullptr;
    QPushButton* addFilesButton_ = nullptr;
    QPushButton* addFolderButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* samplesButton_ = nullptr;
    QGroupBox* bassFrame_ = nullptr;
    QSlider* bassSlider_ = nullptr;
    QLabel* bassDecreaseLabel_ = nullptr;
    QLabel* bassIncreaseLabel_ = nullptr;
    QGroupBox* bitrateFrame_ = nullptr;
    QComboBox* bitrateBox_ = nullptr;
    QGroupBox* trebleFrame_ = nullptr;
    QSlider* trebleSlider_ = nullptr;
    QLabel* trebleIncreaseLabel_ = nullptr;
    QLabel* trebleDecreaseLabel_ = nullptr;
    QGroupBox* saveFrame_ = nullptr;
    QRadioButton* saveToFolderOption_ = nullptr;
    QRadioButton* saveBesideOriginalOption_ = nullptr;
    QCheckBox* keepOriginalsBox_ = nullptr;
    QAction* undoAction_ = nullptr;  // "Undo last batch" in the list's menu
    QAction* tryFailedAction_ = nullptr;
    QAction* removeConvertedAction_ = nullptr;
    QGroupBox* folderFrame_ = nullptr;
    QLineEdit* outputFolderBox_ = nullptr;
    QPushButton* browseButton_ = nullptr;
    PreviewControls* previewControls_ = nullptr;
};
