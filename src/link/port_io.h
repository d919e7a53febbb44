#pragma once
// What the interface search and the implant commands need of the serial port. SerialLink
// implements it over QSerialPort; tests script it. Every wait yields to the event loop and is
// bounded.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

class PortIo {
 public:
  virtual ~PortIo() = default;

  virtual bool is_open() const = 0;
  // Writes the bytes; false when the port is closed or the write failed.
  virtual bool write(std::span<const std::uint8_t> bytes) = 0;

  // Input waiting to be read (the component's input count), without taking it.
  virtual int input_count() const = 0;
  virtual std::vector<std::uint8_t> peek_input() const = 0;
  // Takes every waiting byte.
  virtual std::vector<std::uint8_t> read_all() = 0;
  // Discards waiting input, or output not yet sent.
  virtual void clear_input() = 0;
  virtual void clear_output() = 0;

  // 0 switches the receive event off while a command reads the port itself; kReceiveThreshold
  // (46) lets it run on the stream.
  virtual void set_receive_threshold(int bytes) = 0;
  virtual int receive_threshold() const = 0;

  // Runs the event loop until done() holds or timeout_ms has passed; returns done().
  virtual bool wait_until(const std::function<bool()>& done, int timeout_ms) = 0;
};
