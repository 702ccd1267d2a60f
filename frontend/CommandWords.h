#pragma once
// The command words that the main window's menu commands hand to the command processor. A front
// end does not build words itself: TMainWindowCommands (MainWindowCommands.h) calls these, and a
// test calls them to see what a menu command with given options becomes.
//
// Words are in the Windows form the command processor reads; texts taken from controls and
// dialogs (native on this system) are turned into it here.

#include <optional>
#include <string>
#include <vector>

#include "frontend/OptionSettings.h"

namespace qvx::frontend {

using TWords = std::vector<std::string>;

// The password word: "-p" and the Options window's password, blanks at either end removed, when
// "Use password (-p)" is ticked (also when the password is empty: the word is then "-p");
// otherwise "-p" and `typedPassword` when one was typed for the current archive; otherwise none.
void AddPasswordWord(TWords& words, const TOptionValues& options,
                     const std::optional<std::string>& typedPassword = std::nullopt);

// Appends the command word for the letter and the switch words the Options window asks for:
//  'a': "a" (add with paths) or "b", "-m", "-f", the password word, "-h", "-s", "-r", "-o";
//  'e': "e" (extract without path) or "x", "-o", the password word, "-t" and the log name;
//  's': "s", and "-@" with the split size box's text unless its value is 1456000;
//  any other letter: nothing.
void AddCommandWords(TWords& words, char letter, const TOptionValues& options,
                     const std::optional<std::string>& typedPassword = std::nullopt);

// Appends the Options window's file mask as typed, unless it is empty or, blanks removed, "*.*".
void AddFileMask(TWords& words, const TOptionValues& options);

// A name chosen or typed by the user (native on this system), in Windows form.
std::string FromUser(const std::string& nativeText);
// The same as a full name: a name relative to the current directory gets that directory in front.
std::string FullNameFromUser(const std::string& nativeText);

}  // namespace qvx::frontend
