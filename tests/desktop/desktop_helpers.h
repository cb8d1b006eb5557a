// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the installation and package tests: running the project's tools and the
// installed program, and what a first start leaves behind.
#pragma once

// Whole files and the first start's league file come from the test support.
#include "WorkFolder.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ToolResult {
    int exitCode = -1;
    QByteArray output; // standard output and standard error together
};

// Runs a program to its end; a program that cannot start or crashes gives exit code -1.
ToolResult
runTool(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
        const QString& workingDirectory = QString());

// The environment in which an installed velkor runs: offscreen, and no library path of
// the build, so that it finds Qt where the package says it is.
QProcessEnvironment installedProgramEnvironment();

// Whether process `pid` holds `path` open, as velkor holds its league file from the
// first activation on.
bool holdsOpen(qint64 pid, const QString& path);

// Every file that installation puts under the prefix, relative to it, with the pixel
// size of the PNG icons (0 for the other files).
struct InstalledFile {
    const char* path;
    int iconSize;
};
extern const InstalledFile installedFiles[];
extern const int installedFileCount;

// The relative targets of a Markdown text's links and pictures, `[text](target)` and
// `![text](target)`, in their order and without a `#fragment`: what a Markdown viewer
// opens beside the file. Addresses with a scheme (https:, mailto:) and links within the
// page (#...) are left out.
QStringList relativeMarkdownLinks(const QByteArray& markdown);

// The manual as installed in `folder` (share/doc/velkor under the prefix or in the
// package): the README as the sources have it, with every picture and page it links at
// the place its link names. Checks with Qt Test's macros; call it last in a test function.
void checkManualInFolder(const QString& folder);
