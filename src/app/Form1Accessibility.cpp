// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AccessibleWindow.h"
#include "app/CaptionProgressBar.h"
#include "app/Form1.h"
#include "filelist/FileListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

// What a screen reader says about each control, in the user's words. The frames of the two
// sliders keep their caption as their name, since it tells the amount set.
void Form1::DescribeControls()
{
    // These three calls run before the table below, and the table gives bitrateBox_ an empty name,
    // so the name set here is not overwritten; progressBar_ has no row in the table, so this is
    // all it gets.
    KeepOutOfAccessibility(command1_);
    NameComboBox(bitrateBox_, QStringLiteral("Output bit rate"));
    DescribeProgressByCaption(progressBar_, QStringLiteral("Conversion progress"));
    // One row per control: the loop sets its accessible name only when the name is given, and
    // always sets its description.
    struct Description {
        QWidget* control;
        QString name;  // empty: the control's caption, or a name given above
        QString description;
    };
    // folderFrame_ is the one frame given a name, so unlike the bass, bit rate, treble and save
    // frames its caption is not what a screen reader announces.
    const Description descriptions[] = {
        {fileList_, QStringLiteral("MP3 files to convert"),
         QStringLiteral("The files are converted from first to last. Drop files or folders here to add them; "
                        "Delete or a double-click removes the selected file; Ctrl+Up and Ctrl+Down move it.")},
        {addFilesButton_, QStringLiteral("Add MP3 files"), QStringLiteral("Choose MP3 files to add to the list.")},
        {addFolderButton_, QStringLiteral("Add all MP3 files in a folder"),
         QStringLiteral("Choose a folder: its files and those of every folder in it are added to the list.")},
        {startButton_, QStringLiteral("Start converting"),
         QStringLiteral("Convert every file in the list with the bass and treble change set.")},
        {clearButton_, QStringLiteral("Clear list"), QStringLiteral("Remove every file from the list.")},
        {samplesButton_, QStringLiteral("Load sample files"),
         QStringLiteral("Add the example MP3 files that come with the program to the list.")},
        {bassFrame_, QString(), QStringLiteral("The bass change, in decibels.")},
        {bassSlider_, QStringLiteral("Bass change in decibels"),
         QStringLiteral("From 40 decibels less bass at the left end to 40 decibels more at the right end; "
                        "0 in the middle leaves the bass as it is.")},
        {bassDecreaseLabel_, QString(), QStringLiteral("Less bass to the left.")},
        {bassIncreaseLabel_, QString(), QStringLiteral("More bass to the right.")},
        {bitrateFrame_, QString(), QStringLiteral("The bit rate of the converted files.")},
        {bitrateBox_, QString(),
         QStringLiteral("The bit rate of the converted files, or the same bit rate as each original file.")},
        {trebleFrame_, QString(), QStringLiteral("The treble change, in decibels.")},
        {trebleSlider_, QStringLiteral("Treble change in decibels"),
         QStringLiteral("From 40 decibels less treble at the left end to 40 decibels more at the right end; "
                        "0 in the middle leaves the treble as it is.")},
        {trebleIncreaseLabel_, QString(), QStringLiteral("More treble to the right.")},
        {trebleDecreaseLabel_, QString(), QStringLiteral("Less treble to the left.")},
        {saveFrame_, QString(), QStringLiteral("Where the converted files are saved.")},
        {saveToFolderOption_, QStringLiteral("Save results to this folder"),
         QStringLiteral("Save the converted files in the output folder.")},
        {saveBesideOriginalOption_, QStringLiteral("Save results in folder of original file"),
         QStringLiteral("Save each converted file in the folder of its original file.")},
        {keepOriginalsBox_, QStringLiteral("Keep originals in the Trash"),
         QStringLiteral("When results replace their original files, the originals go to the Trash, and the batch "
                        "can be undone.")},
        {folderFrame_, QStringLiteral("Output folder and browse button"),
         QStringLiteral("Used when the results are saved to one folder.")},
        {outputFolderBox_, QStringLiteral("Output folder"),
         QStringLiteral("The folder the converted files are saved in. Type it, or browse for it.")},
        {browseButton_, QStringLiteral("Browse for output folder"),
         QStringLiteral("Choose the folder the converted files are saved in.")},
    };
    // Every row here has a description, so each listed control gets one; the order of rows does
    // not matter, since each sets only its own control.
    for (const Description& description : descriptions) {
        // Skipping empty names keeps a control's caption, or the name from the calls above,
        // instead of setting it to an empty string.
        if (!description.name.isEmpty())
            description.control->setAccessibleName(description.name);
        description.control->setAccessibleDescription(description.description);
    }
}
