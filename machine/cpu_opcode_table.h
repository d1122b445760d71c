// The 6502's 256 opcodes: what each one does and how it reaches its
// operand. The bus cycles follow from these two (cpu_6510_cycles.h).
#pragma once

#include <array>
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

// The opcode map of the NMOS 6502, four opcodes a line, the comment naming
// the first of them; a constant, so that the CPU's cycles for each opcode
// are compiled from it (cpu_6510_cycles.h).
namespace cpu_opcode_map {

using enum cpu_operation;
using enum cpu_address_mode;

inline constexpr std::array<cpu_opcode, 256> opcode_table{{
    {brk, implied},           {ora, indexed_indirect},  {jam, implied},     {slo, indexed_indirect},  // $00
    {nop, zero_page},         {ora, zero_page},         {asl, zero_page},   {slo, zero_page},         // $04
    {php, implied},           {ora, immediate},         {asl, accumulator}, {anc, immediate},         // $08
    {nop, absolute},          {ora, absolute},          {asl, absolute},    {slo, absolute},          // $0c
    {bpl, relative},          {ora, indirect_indexed},  {jam, implied},     {slo, indirect_indexed},  // $10
    {nop, zero_page_x},       {ora, zero_page_x},       {asl, zero_page_x}, {slo, zero_page_x},       // $14
    {clc, implied},           {ora, absolute_y},        {nop, implied},     {slo, absolute_y},        // $18
    {nop, absolute_x},        {ora, absolute_x},        {asl, absolute_x},  {slo, absolute_x},        // $1c
    {jsr, absolute},          {and_, indexed_indirect}, {jam, implied},     {rla, indexed_indirect},  // $20
    {bit, zero_page},         {and_, zero_page},        {rol, zero_page},   {rla, zero_page},         // $24
    {plp, implied},           {and_, immediate},        {rol, accumulator}, {anc, immediate},         // $28
    {bit, absolute},          {and_, absolute},         {rol, absolute},    {rla, absolute},          // $2c
    {bmi, relative},          {and_, indirect_indexed}, {jam, implied},     {rla, indirect_indexed},  // $30
    {nop, zero_page_x},       {and_, zero_page_x},      {rol, zero_page_x}, {rla, zero_page_x},       // $34
    {sec, implied},           {and_, absolute_y},       {nop, implied},     {rla, absolute_y},        // $38
    {nop, absolute_x},        {and_, absolute_x},       {rol, absolute_x},  {rla, absolute_x},        // $3c
    {rti, implied},           {eor, indexed_indirect},  {jam, implied},     {sre, indexed_indirect},  // $40
    {nop, zero_page},         {eor, zero_page},         {lsr, zero_page},   {sre, zero_page},         // $44
    {pha, implied},           {eor, immediate},         {lsr, accumulator}, {alr, immediate},         // $48
    {jmp, absolute},          {eor, absolute},          {lsr, absolute},    {sre, absolute},          // $4c
    {bvc, relative},          {eor, indirect_indexed},  {jam, implied},     {sre, indirect_indexed},  // $50
    {nop, zero_page_x},       {eor, zero_page_x},       {lsr, zero_page_x}, {sre, zero_page_x},       // $54
    {cli, implied},           {eor, absolute_y},        {nop, implied},     {sre, absolute_y},        // $58
    {nop, absolute_x},        {eor, absolute_x},        {lsr, absolute_x},  {sre, absolute_x},        // $5c
    {rts, implied},           {adc, indexed_indirect},  {jam, implied},     {rra, indexed_indirect},  // $60
    {nop, zero_page},         {adc, zero_page},         {ror, zero_page},   {rra, zero_page},         // $64
    {pla, implied},           {adc, immediate},         {ror, accumulator}, {arr, immediate},         // $68
    {jmp, absolute_indirect}, {adc, absolute},          {ror, absolute},    {rra, absolute},          // $6c
    {bvs, relative},          {adc, indirect_indexed},  {jam, implied},     {rra, indirect_indexed},  // $70
    {nop, zero_page_x},       {adc, zero_page_x},       {ror, zero_page_x}, {rra, zero_page_x},       // $74
    {sei, implied},           {adc, absolute_y},        {nop, implied},     {rra, absolute_y},        // $78
    {nop, absolute_x},        {adc, absolute_x},        {ror, absolute_x},  {rra, absolute_x},        // $7c
    {nop, immediate},         {sta, indexed_indirect},  {nop, immediate},   {sax, indexed_indirect},  // $80
    {sty, zero_page},         {sta, zero_page},         {stx, zero_page},   {sax, zero_page},         // $84
    {dey, implied},           {nop, immediate},         {txa, implied},     {ane, immediate},         // $88
    {sty, absolute},          {sta, absolute},          {stx, absolute},    {sax, absolute},          // $8c
    {bcc, relative},          {sta, indirect_indexed},  {jam, implied},     {sha, indirect_indexed},  // $90
    {sty, zero_page_x},       {sta, zero_page_x},       {stx, zero_page_y}, {sax, zero_page_y},       // $94
    {tya, implied},           {sta, absolute_y},        {txs, implied},     {tas, absolute_y},        // $98
    {shy, absolute_x},        {sta, absolute_x},        {shx, absolute_y},  {sha, absolute_y},        // $9c
    {ldy, immediate},         {lda, indexed_indirect},  {ldx, immediate},   {lax, indexed_indirect},  // $a0
    {ldy, zero_page},         {lda, zero_page},         {ldx, zero_page},   {lax, zero_page},         // $a4
    {tay, implied},           {lda, immediate},         {tax, implied},     {lxa, immediate},         // $a8
    {ldy, absolute},          {lda, absolute},          {ldx, absolute},    {lax, absolute},          // $ac
    {bcs, relative},          {lda, indirect_indexed},  {jam, implied},     {lax, indirect_indexed},  // $b0
    {ldy, zero_page_x},       {lda, zero_page_x},       {ldx, zero_page_y}, {lax, zero_page_y},       // $b4
    {clv, implied},           {lda, absolute_y},        {tsx, implied},     {las, absolute_y},        // $b8
    {ldy, absolute_x},        {lda, absolute_x},        {ldx, absolute_y},  {lax, absolute_y},        // $bc
    {cpy, immediate},         {cmp, indexed_indirect},  {nop, immediate},   {dcp, indexed_indirect},  // $c0
    {cpy, zero_page},         {cmp, zero_page},         {dec, zero_page},   {dcp, zero_page},         // $c4
    {iny, implied},           {cmp, immediate},         {dex, implied},     {sbx, immediate},         // $c8
    {cpy, absolute},          {cmp, absolute},          {dec, absolute},    {dcp, absolute},          // $cc
    {bne, relative},          {cmp, indirect_indexed},  {jam, implied},     {dcp, indirect_indexed},  // $d0
    {nop, zero_page_x},       {cmp, zero_page_x},       {dec, zero_page_x}, {dcp, zero_page_x},       // $d4
    {cld, implied},           {cmp, absolute_y},        {nop, implied},     {dcp, absolute_y},        // $d8
    {nop, absolute_x},        {cmp, absolute_x},        {dec, absolute_x},  {dcp, absolute_x},        // $dc
    {cpx, immediate},         {sbc, indexed_indirect},  {nop, immediate},   {isc, indexed_indirect},  // $e0
    {cpx, zero_page},         {sbc, zero_page},         {inc, zero_page},   {isc, zero_page},         // $e4
    {inx, implied},           {sbc, immediate},         {nop, implied},     {sbc, immediate},         // $e8
    {cpx, absolute},          {sbc, absolute},          {inc, absolute},    {isc, absolute},          // $ec
    {beq, relative},          {sbc, indirect_indexed},  {jam, implied},     {isc, indirect_indexed},  // $f0
    {nop, zero_page_x},       {sbc, zero_page_x},       {inc, zero_page_x}, {isc, zero_page_x},       // $f4
    {sed, implied},           {sbc, absolute_y},        {nop, implied},     {isc, absolute_y},        // $f8
    {nop, absolute_x},        {sbc, absolute_x},        {inc, absolute_x},  {isc, absolute_x},        // $fc
}};

constexpr bool is_store(cpu_operation operation) {
    switch (operation) {
    case sta:
    case stx:
    case sty:
    case sax:
    case sha:
    case shx:
    case shy:
    case tas:
        return true;
    default:
        return false;
    }
}

constexpr bool is_read_modify_write(cpu_operation operation) {
    switch (operation) {
    case asl:
    case lsr:
    case rol:
    case ror:
    case inc:
    case dec:
    case slo:
    case rla:
    case sre:
    case rra:
    case dcp:
    case isc:
        return true;
    default:
        return false;
    }
}

}  // namespace cpu_opcode_map

// What opcode `opcode` is.
constexpr cpu_opcode opcode_of(std::uint8_t opcode) {
    return cpu_opcode_map::opcode_table[opcode];
}

// The access of an operation with a memory operand; accumulator and
// implied forms are cpu_access::other whatever the operation.
constexpr cpu_access access_of(cpu_opcode opcode) {
    using enum cpu_operation;
    using enum cpu_address_mode;
    using cpu_opcode_map::is_read_modify_write;
    using cpu_opcode_map::is_store;
    switch (opcode.mode) {
    case implied:
    case accumulator:
    case relative:
    case absolute_indirect:
        return cpu_access::other;
    default:
        break;
    }
    // JSR and JMP have an absolute operand that they jump to, not read.
    if (opcode.operation == jsr || opcode.operation == jmp) {
        return cpu_access::other;
    }
    if (is_store(opcode.operation)) {
        return cpu_access::write;
    }
    if (is_read_modify_write(opcode.operation)) {
        return cpu_access::modify;
    }
    return cpu_access::read;
}

}  // namespace memlens
