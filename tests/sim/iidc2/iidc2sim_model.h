// Inside the simulated IIDC2 camera: its register map, the register blocks
// and areas of the space, and the state the transfers work on. Shared by
// iidc2sim.cpp (transfers), iidc2sim_load.cpp (description files) and
// iidc2sim_registers.cpp (the map).
#pragma once

#include <stdint.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "iidc2sim.h"

// How a command register completes a write: apply registers show 8 while
// pending (writing 1 asks for the apply), commands show the value written.
enum : uint32_t {
	SIMCMD_APPLY = 1,
	SIMCMD_COMMAND = 2,
};

struct SIMREGDEF {
	const char *name;
	uint32_t category;
	uint32_t offset;
	uint32_t kind;
	// Selector register whose value picks the bank of this register.
	const char *bank;
	uint32_t command;
};

extern const SIMREGDEF iidc2sim_registers[];

namespace iidc2simkind {
enum : uint32_t {
	ENUM = 0x03,
	INT32 = 0x30,
	PLAIN = 0x31,
	BB32 = 0x34,
	RECT32 = 0x35,
	API8 = 0x91,
	AINT32 = 0xB0,
	API32 = 0xB1,
	ARECT32 = 0xB5,
};
}

struct simreg {
	const SIMREGDEF *def = nullptr;
	uint64_t address = 0;
	// Kind code shown in the inquiry word (a description may show a wrong one).
	uint32_t kind = 0;
	// Offset from A of the data (text bytes, words) or element block.
	uint32_t dataoffset = 0;
	// Bytes of text, words, rectangles, or elements in all.
	uint32_t count = 0;
	std::vector<uint8_t> block;
	// Copies of the block per selector value for banked registers.
	std::map<uint32_t, std::vector<uint8_t>> banks;
	// The selector register whose value picks the bank: the map's, or the
	// one a description names for a register the map does not bank; null
	// for a register without banks.
	const char *selector = nullptr;

	bool hasdefault = false;
	uint32_t defaultvalue = 0;
	// Text and word writes are taken and dropped: the register reads back
	// what it held.
	bool discardwrites = false;
	uint32_t defaultrect[4] = { 0, 0, 0, 0 };

	// Command completion: 0 at once, 1 after `completearg` value reads, 2
	// `completearg` ms after the write, 3 never.
	int completemode = 0;
	uint32_t completearg = 0;
	bool haspending = false;
	uint32_t pending = 0;
	uint32_t result = 0;
	bool inflight = false;
	uint32_t readsleft = 0;
	std::chrono::steady_clock::time_point deadline;
};

struct simarea {
	uint64_t address = 0;
	std::vector<uint8_t> bytes;
	bool readonly = false;
	std::string name;
};

struct simfault {
	uint64_t address;
	uint64_t end;
	char direction;
	int32_t code;
	int count;
	int skip;
};

struct iidc2sim::model {
	mutable std::mutex lock;
	uint64_t base = 0xFFFFF2000000ull;
	bool wordorder = false;

	// Register blocks and plain areas by absolute start address.
	std::map<uint64_t, std::unique_ptr<simreg>> regs;
	std::map<std::string, simreg *> byname;
	std::map<uint64_t, simarea> areas;

	std::vector<simfault> faults;
	std::vector<iidc2sim::transfer> log;
	bool memorylog = true;
	std::string logfile;

	// Footers.
	int footerlayout = 0;
	uint32_t usperframe = 10000;
	uint32_t footerattribute = 0;
	uint64_t framesincetime = 0;
	uint64_t framesinceframe = 0;
	// SOFTWARE TRIGGER writes the camera completed.
	uint64_t triggers = 0;

	void clear();
	simreg *find(const std::string &name) const;
	// The storage a transfer reaches now (the selected bank of a banked
	// register).
	std::vector<uint8_t> &storage(simreg &r);
	const std::vector<uint8_t> *storage_const(const simreg &r) const;
	uint32_t word(const simreg &r, uint32_t offset) const;
	uint32_t value_offset(const simreg &r) const;
};
