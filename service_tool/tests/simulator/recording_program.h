/*
 * Stands in for the chip's program in board tests: it counts starts, logs each received byte and
 * appends whatever the answer function returns for that byte to the reply.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "simulator/uart_program.h"

namespace kiv::sim::testing {

// A chip program for tests: remembers what reached it and answers through `answer`
// (by default it echoes each byte).
class RecordingProgram final : public UartProgram {
public:
    using Answer = std::function<std::vector<std::uint8_t>(std::uint8_t)>;

    struct Record {
        int starts = 0;
        std::vector<std::uint8_t> received;
    };

    // The record is held by reference and must outlive the program; a test can so read it after
    // handing the program over. An answer that is an empty std::function would throw at the first
    // byte.
    RecordingProgram(Framing framing, Record& record, Answer answer = echo)
        : framing_(framing), record_(record), answer_(std::move(answer)) {}

    static std::vector<std::uint8_t> echo(std::uint8_t byte) { return {byte}; }
    static std::vector<std::uint8_t> silent(std::uint8_t) { return {}; }

    void start() override { ++record_.starts; }
    Framing framing() const override { return framing_; }
    void receive(std::uint8_t byte, std::vector<std::uint8_t>& reply) override {
        record_.received.push_back(byte);
        // Bytes are appended, so whatever the caller already has in the reply stays in front.
        for (const std::uint8_t answer : answer_(byte))
            reply.push_back(answer);
    }

private:
    Framing framing_;
    Record& record_;
    Answer answer_;
};

} // namespace kiv::sim::testing
