#pragma once
// The messages window "Execution messages": the program's one text channel, where the command
// processor and the engine write their lines.

#include <QPlainTextEdit>
#include <QWidget>

#include "engine/MessagesWindow.h"

namespace qvx::ui {

class TF_Memo final : public QWidget, public MessagesWindow {
  Q_OBJECT

 public:
  explicit TF_Memo(QWidget* parent = nullptr);

  void Clear() override;
  void Append(const std::string& line) override;
  int LineCount() const override;
  std::string LastLine() const override;
  void ReplaceLastLine(const std::string& line) override;
  void Show() override;
  void Hide() override;

  // The lines as shown, for the tests and the screenshots.
  QStringList Lines() const;

  QPlainTextEdit* Memo1;

 private:
  // The document cannot tell "no line" from "one empty line": a new window holds one empty line,
  // a cleared one none.
  bool noLines_ = false;
};

}  // namespace qvx::ui
