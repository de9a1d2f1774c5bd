#include "features/ocr/OcrProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <string>
#include <utility>

#include "ui/imagewindow/ChildUnit.h"

namespace {
constexpr int kPollMs = 100;       // how often the bar follows the reading
constexpr int kShowAfterMs = 300;  // a reading that ends sooner shows no progress window
}  // namespace

TOcrProgress::TOcrProgress(TChildForm& window, quorv::TBitmap picture, quorv::TOcrOptions options,
                           TDone done)
    : QDialog(&window), done_(std::move(done)) {
  setObjectName("OcrProgress");
  setWindowTitle("文字認識");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
  // Work goes on meanwhile: showing up takes no focus from where the user types.
  setAttribute(Qt::WA_ShowWithoutActivating);
  Label1 = new QLabel("[" + window.windowTitle() + "] の文字を認識しています...", this);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  BtnCancel = new QPushButton("中止", this);
  BtnCancel->setObjectName("BtnCancel");
  connect(BtnCancel, &QPushButton::clicked, this, &TOcrProgress::BtnCancelClick);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(ProgressBar1);
  layout->addWidget(BtnCancel, 0, Qt::AlignRight);
  setMinimumWidth(300);

  // Closing the window stops the reading at once, before the window goes.
  closing_ = connect(&window, &TChildForm::closing, this, [this] { delete this; });
  poll_ = new QTimer(this);
  connect(poll_, &QTimer::timeout, this, [this] {
    ProgressBar1->setValue(percent_);
    if (++ticks_ * kPollMs >= kShowAfterMs && !isVisible() && !cancel_) show();
  });
  poll_->start(kPollMs);

  quorv::TOcrControl control;
  control.progress = [this](int percent) { percent_ = percent; };
  control.cancel = &cancel_;
  thread_ = std::thread([this, picture = std::move(picture), options = std::move(options),
                         control = std::move(control)] {
    quorv::TOcrResult result;
    try {
      result = quorv::RecognizeText(picture, options, control);
    } catch (const std::exception& e) {  // such as memory running out
      result.message = std::string("文字を認識できませんでした: ") + e.what();
    }
    // Posted to this object: dropped with it when it is deleted first. The destructor
    // joins this thread before the object goes, so the post always finds it alive.
    QMetaObject::invokeMethod(
        this, [this, result] { Ended(result); }, Qt::QueuedConnection);
  });
}

TOcrProgress::~TOcrProgress() {
  cancel_ = true;
  if (thread_.joinable()) thread_.join();
}

TOcrProgress* TOcrProgress::Of(const TChildForm& window) {
  return window.findChild<TOcrProgress*>(QString(), Qt::FindDirectChildrenOnly);
}

void TOcrProgress::BtnCancelClick() {
  cancel_ = true;
  hide();
}

void TOcrProgress::Ended(const quorv::TOcrResult& result) {
  thread_.join();
  poll_->stop();
  disconnect(closing_);
  // Off its window and deleted once this call is over: a dialog the result opens runs
  // an event loop in which the window may go, and the reading counts as ended.
  setParent(nullptr);
  deleteLater();
  if (!cancel_ && result.status != quorv::TOcrStatus::Cancelled)
    std::exchange(done_, nullptr)(result);
}
