#include "link/serial_link.h"

#include <QEventLoop>
#include <QTimer>
#include <poll.h>
#include <unistd.h>

#include <QFile>

#include "common/diagnostics.h"
#include "link/exchange_gate.h"
#include "link/link_crc.h"

namespace {
// How often a wait looks at its condition besides on arriving bytes.
constexpr int kWaitPollMs = 10;
}  // namespace

SerialLink::SerialLink(QObject* parent) : QObject(parent) {
  connect(&port_, &QSerialPort::readyRead, this, &SerialLink::on_ready_read);
  // A device that went away (unplugged) is closed, so every later write reports the lost link.
  connect(&port_, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
    if (e == QSerialPort::ResourceError && port_.isOpen()) close();
  });
}

SerialLink::~SerialLink() { port_.close(); }

bool SerialLink::open(const QString& port_name) {
  close();
  port_.setPortName(port_name);
  held_elsewhere_ = false;
  if (!port_.open(QIODevice::ReadWrite)) {
    // Refused although the device itself may be read and written: its lock (or exclusive use)
    // is another program's.
    const QString location =
        port_name.startsWith(QLatin1Char('/')) ? port_name : QStringLiteral("/dev/") + port_name;
    const QByteArray device = QFile::encodeName(location);
    held_elsewhere_ = port_.error() == QSerialPort::PermissionError &&
                      ::access(device.constData(), R_OK | W_OK) == 0;
    qCWarning(lcLink).noquote() << "port" << port_name << "cannot be opened:" << port_.errorString();
    return false;
  }
  const bool set = port_.setBaudRate(QSerialPort::Baud19200) &&
                   port_.setDataBits(QSerialPort::Data8) && port_.setParity(QSerialPort::NoParity) &&
                   port_.setStopBits(QSerialPort::OneStop) &&
                   port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!set) {
    port_.close();
    return false;
  }
  port_.clear(QSerialPort::AllDirections);
  qCInfo(lcLink).noquote() << "port" << port_name << "opened";
  return true;
}

void SerialLink::close() {
  if (port_.isOpen()) {
    qCInfo(lcLink).noquote() << "port" << port_.portName() << "closed";
    port_.close();
  }
  input_.clear();
  rx_log_.clear();
  rx_log_escape_ = false;
}

QString SerialLink::port_name() const { return port_.portName(); }

void SerialLink::set_receive_handler(ReceiveHandler handler) { handler_ = std::move(handler); }

bool SerialLink::is_open() const { return port_.isOpen(); }

bool SerialLink::write(std::span<const std::uint8_t> bytes) {
  if (!port_.isOpen()) return false;
  // An error left from earlier must not fail this write, nor hide one of its own.
  port_.clearError();
  qCDebug(lcFrames).noquote()
      << "tx" << QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()))
                     .toHex(' ')
                     .toUpper();
  const qint64 n = port_.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  if (n != qint64(bytes.size())) return false;
  port_.flush();
  return port_.isOpen() && port_.error() == QSerialPort::NoError;
}

void SerialLink::pull() const {
  if (!port_.isOpen()) return;
  const QByteArray got = port_.readAll();
  if (got.isEmpty()) return;
  if (lcFrames().isDebugEnabled()) log_received(got);
  if (arrival_)
    arrival_(std::span(reinterpret_cast<const std::uint8_t*>(got.constData()), std::size_t(got.size())));
  input_.insert(input_.end(), got.begin(), got.end());
}

void SerialLink::log_received(const QByteArray& bytes) const {
  constexpr std::size_t kLongestLogged = 2 * (255 + 4) + 1;
  for (const char c : bytes) {
    const auto b = std::uint8_t(c);
    rx_log_.push_back(b);
    const bool end = !rx_log_escape_ && b == kFrameEnd;
    rx_log_escape_ = !rx_log_escape_ && b == kFrameEscape;
    if (!end && rx_log_.size() < kLongestLogged) continue;
    qCDebug(lcFrames).noquote()
        << "rx"
        << QByteArray(reinterpret_cast<const char*>(rx_log_.data()), qsizetype(rx_log_.size()))
               .toHex(' ')
               .toUpper();
    rx_log_.clear();
  }
}

bool SerialLink::device_gone() {
  if (!port_.isOpen()) return true;
  // An unplugged device (or a closed pseudo-terminal) hangs up the line; the port reports no
  // error of its own for that, so the line is asked directly.
  pollfd line{int(port_.handle()), POLLIN, 0};
  if (::poll(&line, 1, 0) < 0 || (line.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
  qCWarning(lcLink).noquote() << "port" << port_.portName() << "hung up: the interface has gone";
  close();
  return true;
}

int SerialLink::input_count() const {
  pull();
  return int(input_.size());
}

std::vector<std::uint8_t> SerialLink::peek_input() const {
  pull();
  return input_;
}

std::vector<std::uint8_t> SerialLink::read_all() {
  pull();
  std::vector<std::uint8_t> out;
  out.swap(input_);
  if (!out.empty()) ++input_taken_;
  if (taken_ && !out.empty()) taken_(out);
  return out;
}

void SerialLink::clear_input() {
  ++input_taken_;
  // What waited is looked at before it goes: an event among it is not the receive event's now.
  pull();
  if (port_.isOpen()) port_.clear(QSerialPort::Input);
  pull();
  if (taken_ && !input_.empty()) taken_(input_);
  input_.clear();
}

void SerialLink::clear_output() {
  if (port_.isOpen()) port_.clear(QSerialPort::Output);
}

void SerialLink::set_receive_threshold(int bytes) {
  threshold_ = bytes < 0 ? 0 : bytes;
  // Bytes that waited while the event was off are handed over from the event loop, never from
  // inside the caller.
  if (threshold_ > 0) QTimer::singleShot(0, this, &SerialLink::deliver_if_due);
}

int SerialLink::receive_threshold() const { return threshold_; }

void SerialLink::on_ready_read() {
  pull();
  deliver_if_due();
}

namespace {

// The bytes end with a frame's terminator: an 0xFF after an even run of escapes.
bool ends_a_frame(const std::vector<std::uint8_t>& bytes) {
  if (bytes.empty() || bytes.back() != kFrameEnd) return false;
  std::size_t escapes = 0;
  for (std::size_t i = bytes.size() - 1; i > 0 && bytes[i - 1] == kFrameEscape; --i) ++escapes;
  return escapes % 2 == 0;
}

}  // namespace

void SerialLink::deliver_if_due() {
  // At the threshold, or as soon as a frame is complete: an event (a wand key) that follows a
  // stream pair is not held back until the next pair has filled the threshold.
  if (delivering_ || !handler_ || threshold_ <= 0 || input_.empty()) return;
  if (int(input_.size()) < threshold_ && !ends_a_frame(input_)) return;
  std::vector<std::uint8_t> bytes;
  bytes.swap(input_);
  delivering_ = true;
  handler_(bytes);
  delivering_ = false;
}

bool SerialLink::wait_until(const std::function<bool()>& done, int timeout_ms) {
  if (done()) return true;
  if (timeout_ms <= 0 || !port_.isOpen()) return false;
  const ExchangeWait waiting(gate_);
  QEventLoop loop;
  QTimer bound;
  bound.setSingleShot(true);
  QTimer poll;
  poll.setInterval(kWaitPollMs);
  // A port that has closed (the device went away) ends the wait at once: nothing more can come.
  auto check = [&] {
    if (done() || device_gone()) loop.quit();
  };
  // Connected after on_ready_read, so the new bytes are in the buffer when done() looks.
  connect(&port_, &QSerialPort::readyRead, &loop, check);
  connect(&port_, &QSerialPort::errorOccurred, &loop, check, Qt::QueuedConnection);
  connect(&poll, &QTimer::timeout, &loop, check);
  connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
  bound.start(timeout_ms);
  poll.start();
  loop.exec();
  const bool met = done();
  // Said apart from the other ends (met, or the device gone): an answer that never came in time.
  if (!met && !bound.isActive() && !device_gone())
    qCInfo(lcLink).noquote() << "no answer within" << timeout_ms << "ms";
  return met;
}
