// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A file as the front ends list it: its name first, then the folder it is in ("song.mp3 (in
// /home/user/Music)"), so that a long folder does not hide which file is meant.
QString FileInFolder(const QString& path);
