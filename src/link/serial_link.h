#pragma once
// The serial port to the programming interface: 19200 bit/s, 8 data bits, no parity, one stop
// bit, raw bytes. Incoming bytes collect in a receive buffer; while the receive threshold is
// above 0 and at least that many bytes wait, or the waiting bytes end a frame, all waiting bytes
// go to the receive handler (the application hands them to ReceiveEvent::on_receive). A
// threshold of 0 leaves the bytes to a command that reads the port itself.

#include <QObject>
#include <QSerialPort>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "common/state/command_state.h"
#include "link/link_port.h"

class SerialLink : public QObject, public LinkPort {
  Q_OBJECT

 public:
  using ReceiveHandler = std::function<void(std::span<const std::uint8_t>)>;

  explicit SerialLink(QObject* parent = nullptr);
  ~SerialLink() override;

  // A port name ("ttyUSB0") or a device path ("/dev/pts/3").
  bool open(const QString& port_name) override;
  bool held_elsewhere() const override { return held_elsewhere_; }
  void close() override;
  QString port_name() const;

  void set_receive_handler(ReceiveHandler handler);
  // The exchange gate whose holder this link's waits mark as waiting (nullptr: none).
  void set_gate(CommandState* gate) { gate_ = gate; }
  // Sees every byte as it arrives from the port, before anyone takes it (for measurements).
  void set_arrival_observer(std::function<void(std::span<const std::uint8_t>)> observer) {
    arrival_ = std::move(observer);
  }

  // Sees the bytes a reader other than the receive handler takes off the port (read or cleared):
  // the receive event never sees them.
  void set_taken_observer(std::function<void(std::span<const std::uint8_t>)> observer) {
    taken_ = std::move(observer);
  }

  bool is_open() const override;
  bool write(std::span<const std::uint8_t> bytes) override;
  int input_count() const override;
  std::vector<std::uint8_t> peek_input() const override;
  std::vector<std::uint8_t> read_all() override;
  void clear_input() override;
  void clear_output() override;
  void set_receive_threshold(int bytes) override;
  int receive_threshold() const override;
  bool wait_until(const std::function<bool()>& done, int timeout_ms) override;
  // True when the port is closed or its device has hung up (then the port is closed here).
  bool device_gone();

  // Counts the times a reader other than the receive handler took or cleared the input: the
  // stream pairs among those bytes never reach the strip, so the stream has a gap there.
  std::uint64_t input_taken() const { return input_taken_; }

 private:
  // Moves what the port holds into the receive buffer.
  void pull() const;
  // Each frame that the bytes complete, on the frame diagnostics.
  void log_received(const QByteArray& bytes) const;
  void on_ready_read();
  void deliver_if_due();

  mutable QSerialPort port_;
  bool held_elsewhere_ = false;
  mutable std::vector<std::uint8_t> input_;
  int threshold_ = 0;
  ReceiveHandler handler_;
  bool delivering_ = false;
  CommandState* gate_ = nullptr;
  std::function<void(std::span<const std::uint8_t>)> arrival_;
  std::function<void(std::span<const std::uint8_t>)> taken_;
  mutable std::vector<std::uint8_t> rx_log_;  // a frame still arriving, for the diagnostics
  mutable bool rx_log_escape_ = false;
  std::uint64_t input_taken_ = 0;
};
