// TURLLink: a label that opens a web or mail address when clicked with the left
// button. While the pointer is over it the text takes LinkColor, and a small
// tooltip window with the bare address appears once beside the pointer.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

enum TURLtype { tpURL, tpMAIL };

// The tooltip window: stays on top, no border, never takes the focus; draws its
// text at 2,2.
class TURLHintForm : public QWidget {
  Q_OBJECT
 public:
  TURLHintForm();
  QString Text;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TURLLink : public QLabel {
  Q_OBJECT
 public:
  explicit TURLLink(QWidget* parent = nullptr);
  ~TURLLink() override;

  TURLtype URLType() const { return FURLtype; }
  void SetURLType(TURLtype value);
  QString Link() const { return FLink; }
  void SetLink(const QString& value);
  QColor LinkColor() const { return FLinkColor; }
  void SetLinkColor(const QColor& value);
  QColor HintFormColor() const { return FHintFormColor; }
  void SetHintFormColor(const QColor& value);
  int HintOffsetX() const { return FHintOffsetX; }
  void SetHintOffsetX(int value);
  int HintOffsetY() const { return FHintOffsetY; }
  void SetHintOffsetY(int value);
  bool EnableShowHint() const { return FEnableShowHint; }
  void SetEnableShowHint(bool value);
  QFont HintFormFont() const { return FHintFormFont; }
  void SetHintFormFont(const QFont& value) { FHintFormFont = value; }

  // The address a left click opens: "mailto:" + Link for tpMAIL, else Link.
  QString Target() const;
  TURLHintForm* HintForm() const { return hintForm_; }
  bool ShowHintForm() const { return showHintForm_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void SetFontColor(const QColor& c);
  void HideHint();

  TURLHintForm* hintForm_;
  bool showHintForm_ = false;
  TURLtype FURLtype = tpURL;
  QString FLink = QStringLiteral("https://");
  QColor FFontColor;
  QColor FLinkColor = Qt::red;
  QColor FHintFormColor;
  int FHintOffsetX = 15;
  int FHintOffsetY = 15;
  bool FEnableShowHint = true;
  QFont FHintFormFont;
};
