#include "fuzz/fuzz_input.h"

namespace memlens::fuzzing {

namespace {

constexpr std::uint8_t form_mask = 0x07;
constexpr std::uint8_t input_missing_bit = 0x08;
constexpr std::uint8_t input_leaf_too_long_bit = 0x10;
constexpr std::uint8_t output_leaf_long_bit = 0x20;
constexpr std::uint8_t stale_outputs_bit = 0x40;
constexpr std::uint8_t output_directory_missing_bit = 0x80;

// Forms 0 to 3 all give the two arguments of a run, so that half of the
// inputs reach the snapshot reader.
constexpr std::uint8_t form_none = 4;
constexpr std::uint8_t form_one = 5;
constexpr std::uint8_t form_three = 6;
constexpr std::uint8_t form_four = 7;

// The length codes in four ranges: short, the directory itself, single
// steps, wide steps.
constexpr std::uint8_t last_short_code = 62;
constexpr std::size_t shortest_name = 6;
constexpr std::uint8_t directory_code = 63;
constexpr std::uint8_t first_step_code = 64;
constexpr std::size_t first_step_length = 150;
constexpr std::uint8_t first_wide_code = 224;
constexpr std::size_t first_wide_length = first_step_length + (first_wide_code - first_step_code);
constexpr std::size_t wide_step = 24;

argument_form form_of(std::uint8_t bits) {
    switch (bits) {
    case form_none:
        return argument_form::none;
    case form_one:
        return argument_form::one;
    case form_three:
        return argument_form::three;
    case form_four:
        return argument_form::four;
    default:
        return argument_form::two;
    }
}

std::uint8_t bits_of(argument_form form) {
    switch (form) {
    case argument_form::none:
        return form_none;
    case argument_form::one:
        return form_one;
    case argument_form::three:
        return form_three;
    case argument_form::four:
        return form_four;
    case argument_form::two:
        break;
    }
    return 0;
}

}  // namespace

fuzz_input split_input(std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, control_size> control{};
    const std::size_t present = data.size() < control_size ? data.size() : control_size;
    for (std::size_t i = 0; i < present; ++i) {
        control[i] = data[i];
    }
    fuzz_input input;
    input.shape.arguments = form_of(control[0] & form_mask);
    input.shape.is_input_missing = (control[0] & input_missing_bit) != 0;
    input.shape.is_input_leaf_too_long = (control[0] & input_leaf_too_long_bit) != 0;
    input.shape.is_output_leaf_long = (control[0] & output_leaf_long_bit) != 0;
    input.shape.has_stale_outputs = (control[0] & stale_outputs_bit) != 0;
    input.shape.is_output_directory_missing = (control[0] & output_directory_missing_bit) != 0;
    input.shape.input_length_code = control[1];
    input.shape.output_length_code = control[2];
    input.snapshot = data.subspan(present);
    return input;
}

std::array<std::uint8_t, control_size> control_bytes(const run_shape& shape) {
    std::uint8_t first = bits_of(shape.arguments);
    if (shape.is_input_missing) {
        first |= input_missing_bit;
    }
    if (shape.is_input_leaf_too_long) {
        first |= input_leaf_too_long_bit;
    }
    if (shape.is_output_leaf_long) {
        first |= output_leaf_long_bit;
    }
    if (shape.has_stale_outputs) {
        first |= stale_outputs_bit;
    }
    if (shape.is_output_directory_missing) {
        first |= output_directory_missing_bit;
    }
    return {first, shape.input_length_code, shape.output_length_code};
}

std::size_t relative_name_length(std::uint8_t length_code) {
    if (length_code <= last_short_code) {
        return shortest_name + length_code;
    }
    if (length_code == directory_code) {
        return 0;
    }
    if (length_code < first_wide_code) {
        return first_step_length + (length_code - first_step_code);
    }
    return first_wide_length + (length_code - first_wide_code) * wide_step;
}

std::uint8_t length_code_for(std::size_t length) {
    for (unsigned code = 0; code <= 0xff; ++code) {
        if (relative_name_length(static_cast<std::uint8_t>(code)) == length) {
            return static_cast<std::uint8_t>(code);
        }
    }
    // A length between two wide steps: the next longer one.
    for (unsigned code = first_wide_code; code <= 0xff; ++code) {
        if (relative_name_length(static_cast<std::uint8_t>(code)) > length) {
            return static_cast<std::uint8_t>(code);
        }
    }
    return 0xff;
}

}  // namespace memlens::fuzzing
