// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <exception>

// A failing step of a reporting procedure throws this; the procedure reports the
// description with its location and line and goes on with its next step.
class ApplicationError : public std::exception {
public:
    explicit ApplicationError(QString description) : description_(std::move(description)) {}
    const QString& Description() const { return description_; }
    const char* what() const noexcept override { return "ApplicationError"; }

private:
    QString description_;
};

// The descriptions of the failures that the program's own steps raise.
namespace ErrorText {
inline const QString TypeMismatch = QStringLiteral("Type mismatch");
inline const QString Overflow = QStringLiteral("Overflow");
inline const QString InvalidArgument = QStringLiteral("Invalid procedure call or argument");
inline const QString FileNotFound = QStringLiteral("File not found");
inline const QString PathNotFound = QStringLiteral("Path not found");
inline const QString PermissionDenied = QStringLiteral("Permission denied");
inline const QString PathFileAccessError = QStringLiteral("Path/File access error");
inline const QString SubscriptOutOfRange = QStringLiteral("Subscript out of range");
inline const QString InvalidPicture = QStringLiteral("Invalid picture");
}  // namespace ErrorText
