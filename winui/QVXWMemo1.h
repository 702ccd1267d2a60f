#pragma once
// The messages window "Execution messages": the lines the command processor and the engine write,
// in a read-only multi-line edit on a silver background, Courier New 8 point. Created hidden with
// the main window and kept, shown or hidden, until the program ends.

#include <string>
#include <vector>

#include "engine/MessagesWindow.h"
#include "winui/Forms.h"

namespace qvx::winui {

class TF_Memo final : public TForm, public MessagesWindow {
 public:
  TF_Memo();
  ~TF_Memo() override;

  void Clear() override;
  void Append(const std::string& line) override;
  int LineCount() const override { return static_cast<int>(lines_.size()); }
  std::string LastLine() const override { return lines_.empty() ? std::string() : lines_.back(); }
  void ReplaceLastLine(const std::string& line) override;
  void Show() override;
  void Hide() override;

  const std::vector<std::string>& Lines() const { return lines_; }
  HWND Memo1() const { return memo_; }

 protected:
  void OnCreate() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  // Puts the text after character `from` of the edit in place of what follows it.
  void ReplaceFrom(int from, const std::string& text);

  std::vector<std::string> lines_{std::string()};  // a new window holds one empty line
  int lastLineStart_ = 0;                          // where the last line begins in the edit's text
  HWND memo_ = nullptr;
  HBRUSH silver_;
};

}  // namespace qvx::winui
