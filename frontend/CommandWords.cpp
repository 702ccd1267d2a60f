/*
 * Turns the Options window's control values into command-processor words, one menu command at a
 * time. AddCommandWords appends the command word first and then switch words in a fixed order.
 * AddPasswordWord and AddFileMask fill in the password and mask parts. Texts from controls are
 * trimmed of blanks, and names are converted from native form with FromUser.
 */
#include "frontend/CommandWords.h"

#include "cli/CommandProcessor.h"
#include "platform/NativePath.h"
#include "platform/WindowsPath.h"

namespace qvx::frontend {

namespace {

using C = TOptionControl;

std::string Trimmed(const std::string& text) {
  return std::string(platform::TrimBlanks(text));
}

// The split size box's text read as an integer by the command processor's rule; a text that is no
// integer counts as the box's minimum.
std::int32_t SplitSizeOfText(const std::string& text) {
  try {
    // StrToInt reports a non-integer text by throwing EConvertError. That exception is caught here
    // so that a bad box text can never stop the split command from being built.
    return StrToInt(text);
  } catch (const EConvertError&) {
    return kSplitSizeMinimum;
  }
}

}  // namespace

std::string FromUser(const std::string& nativeText) {
  return platform::FromNativePath(nativeText);
}

std::string FullNameFromUser(const std::string& nativeText) {
  std::string name = FromUser(nativeText);
  // Only a drive prefix or a leading backslash marks a name as full. Anything else, even an empty
  // name, is joined to the current directory: "docs\a.qvx" in "C:\work" becomes
  // "C:\work\docs\a.qvx".
  if (platform::HasDrivePrefix(name) || (!name.empty() && name.front() == '\\')) return name;
  return platform::WithTrailingBackslash(platform::CurrentDirectory()) + name;
}

void AddPasswordWord(TWords& words, const TOptionValues& options,
                     const std::optional<std::string>& typedPassword) {
  // The ticked check box wins over a typed password, even when its edit box is empty.
  if (options.Checked(C::CheckBox2)) {
    words.push_back("-p" + Trimmed(options.Text(C::Edit2)));
  } else if (typedPassword) {
    words.push_back("-p" + *typedPassword);
  }
}

void AddCommandWords(TWords& words, char letter, const TOptionValues& options,
                     const std::optional<std::string>& typedPassword) {
  const auto add = [&words, &options](C control, const char* word) {
    if (options.Checked(control)) words.emplace_back(word);
  };
  switch (letter) {
    case 'a':
      // The command word always comes first, and the switches follow in a fixed order.
      words.emplace_back(options.Checked(C::RadioButton3) ? "a" : "b");
      add(C::RadioButton5, "-m");
      add(C::RadioButton7, "-f");
      AddPasswordWord(words, options, typedPassword);
      add(C::CheckBox6, "-h");
      add(C::CheckBox7, "-s");
      add(C::CheckBox8, "-r");
      add(C::CheckBox5, "-o");
      break;
    case 'e':
      words.emplace_back(options.Checked(C::RadioButton1) ? "e" : "x");
      add(C::CheckBox1, "-o");
      AddPasswordWord(words, options, typedPassword);
      if (options.Checked(C::CheckBox3)) {
        // The log name is trimmed, converted from native form and joined straight to "-t" with no
        // blank between them.
        words.push_back("-t" + FromUser(Trimmed(options.Text(C::Edit3))));
      }
      break;
    case 's': {
      words.emplace_back("s");
      const std::string text = Trimmed(options.Text(C::SpinEdit1));
      // Only the parsed value is compared with the default; the word carries the trimmed text as
      // typed. A text that does not parse counts as the minimum.
      if (SplitSizeOfText(text) != kDefaultSplitSize) words.push_back("-@" + text);
      break;
    }
    default:
      break;
  }
}

void AddFileMask(TWords& words, const TOptionValues& options) {
  const std::string& mask = options.Text(C::Edit1);
  // Blanks are trimmed only for the "*.*" test, so a mask such as " *.txt" is added with its
  // blanks.
  if (!mask.empty() && platform::TrimBlanks(mask) != "*.*") words.push_back(FromUser(mask));
}

}  // namespace qvx::frontend
