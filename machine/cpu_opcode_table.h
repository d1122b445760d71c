// The 6502's 256 opcodes: what each one does and how it reaches its
// operand. The bus cycles follow from these two (cpu_6510.cc).
#pragma once

#include <cstdint>

namespace memlens {

// The mnemonics, documented and undocumented, in lower case. AND is
// spelled and_ because and is a C++ keyword.
enum class cpu_operation : std::uint8_t {
    adc,
    and_,
    asl,
    bcc,
    bcs,
    beq,
    bit,
    bmi,
    bne,
    bpl,
    brk,
    bvc,
    bvs,
    clc,
    cld,
    cli,
    clv,
    cmp,
    cpx,
    cpy,
    dec,
    dex,
    dey,
    eor,
    inc,
    inx,
    iny,
    jmp,
    jsr,
    lda,
    ldx,
    ldy,
    lsr,
    nop,
    ora,
    pha,
    php,
    pla,
    plp,
    rol,
    ror,
    rti,
    rts,
    sbc,
    sec,
    sed,
    sei,
    sta,
    stx,
    sty,
    tax,
    tay,
    tsx,
    txa,
    txs,
    tya,
    // Undocumented: read-modify-write then an ALU operation.
    slo,
    rla,
    sre,
    rra,
    dcp,
    isc,
    // Undocumented: loads, stores and immediate ALU combinations.
    lax,
    sax,
    anc,
    alr,
    arr,
    ane,
    lxa,
    sbx,
    las,
    // Undocumented stores of a register ANDed with the address's high byte + 1.
    sha,
    shx,
    shy,
    tas,
    // The opcodes that stop the chip.
    jam,
};

enum class cpu_address_mode : std::uint8_t {
    // No operand bytes: the second cycle reads the next byte and drops it.
    implied,
    accumulator,
    immediate,
    zero_page,
    zero_page_x,
    zero_page_y,
    absolute,
    absolute_x,
    absolute_y,
    // (zp,X): the pointer at zp + X, within the zero page.
    indexed_indirect,
    // (zp),Y: the pointer at zp (its high byte at zp + 1 within the zero
    // page), plus Y.
    indirect_indexed,
    // JMP (abs).
    absolute_indirect,
    relative,
};

// How an operation uses its operand's address.
enum class cpu_access : std::uint8_t {
    // Reads the value there (and takes the extra cycle of an index that
    // crosses a page only when it crosses).
    read,
    // Writes a value there (the index's extra cycle always taken).
    write,
    // Reads, writes the old value back, writes the new one.
    modify,
    // Its own cycles: stack, jumps, branches, implied and accumulator forms.
    other,
};

struct cpu_opcode {
    cpu_operation operation = cpu_operation::jam;
    cpu_address_mode mode = cpu_address_mode::implied;
};

cpu_opcode opcode_of(std::uint8_t opcode);

// The access of an operation with a memory operand; accumulator and
// implied forms are cpu_access::other whatever the operation.
cpu_access access_of(cpu_opcode opcode);

}  // namespace memlens
