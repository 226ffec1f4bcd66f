// The setting words of a simulated register camera as its registers show
// them: the 32-bit register at A holds word A in bits 16-31 and word A + 2
// in bits 0-15, at 0xFFFF:(0xFE000000 | A), or, for a camera on a FireBird
// CoaXPress board, at 0:(0xEE000000 | A) as that board maps them. Writes
// change only the high word (the low one, the visibility, is the camera's)
// and are refused until the camera's unlock word has been written to
// register 0. The original model text lies at 0xFFFF:0xF2002010 (256
// bytes; on the FireBird board at 0:0xE2002010, each 32-bit word
// byte-swapped as that board delivers it), filled to its end with a
// character of choice (no terminator then) or zeros. Thread-safe.
#pragma once

#include <stdint.h>

#include <mutex>
#include <string>

#include "softdipsw.h"

class sswregs
{
public:
	// Words and state file as softdipsw::load; without `hasunlock` no
	// write is ever taken. False for a malformed words text.
	bool load(const std::string &words, const std::string &statefile, bool hasunlock, uint32_t unlock,
		  const std::string &originalmodel, bool firebird = false, char fill = 0);

	// Whether [address, address + bytes) lies in one of the windows.
	bool handles(uint64_t address, uint32_t bytes) const;
	// 1, or a negative code: 0x83002000 refused, 0x80000841 not a
	// transfer of one register.
	int32_t read(uint64_t address, void *data, uint32_t bytes);
	int32_t write(uint64_t address, const void *data, uint32_t bytes);

	bool is_unlocked() const;
	softdipsw &words() { return m_words; }

private:
	softdipsw m_words;
	mutable std::mutex m_lock;
	bool m_hasunlock = false;
	uint32_t m_unlock = 0;
	bool m_unlocked = false;
	std::string m_model;
	bool m_firebird = false;
	char m_fill = 0;
};
