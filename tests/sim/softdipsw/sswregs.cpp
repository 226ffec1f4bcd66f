/*
 * Serves register reads and writes from a softdipsw and a model text. handles() tells whether an
 * address belongs to the configured board's windows, while read() and write() find the setting
 * word from the low 16 bits of the address alone, so both bases reach the same words. Writes pass
 * only after the unlock word has gone to register 0, and load() locks them again.
 */
#include "sswregs.h"

#include <string.h>

namespace {

const uint64_t SETTINGS = 0xFFFFFE000000ull;
const uint64_t SETTINGS_FIREBIRD = 0xEE000000ull;
const uint64_t SETTINGS_BYTES = 0x10000;
const uint64_t MODEL = 0xFFFFF2002010ull;
const uint64_t MODEL_FIREBIRD = 0xE2002010ull;
const uint64_t MODEL_BYTES = 256;

const int32_t REFUSED = (int32_t)0x83002000u;
const int32_t BADACCESS = (int32_t)0x80000841u;

bool within(uint64_t address, uint32_t bytes, uint64_t base, uint64_t size)
{
	// Comparing against the room left avoids an overflow in address + bytes: in a 256-byte window
	// 4 bytes at offset 252 fit, at 253 they do not.
	return address >= base && address - base < size && bytes <= size - (address - base);
}

} // namespace

bool sswregs::load(const std::string &words, const std::string &statefile, bool hasunlock, uint32_t unlock,
		   const std::string &originalmodel, bool firebird, char fill)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_firebird = firebird;
	m_fill = fill;
	m_hasunlock = hasunlock;
	m_unlock = unlock;
	m_unlocked = false;
	m_model = originalmodel;
	return m_words.load(words, statefile);
}

bool sswregs::handles(uint64_t address, uint32_t bytes) const
{
	if (m_firebird)
		return within(address, bytes, SETTINGS_FIREBIRD, SETTINGS_BYTES) ||
		       within(address, bytes, MODEL_FIREBIRD, MODEL_BYTES);
	return within(address, bytes, SETTINGS, SETTINGS_BYTES) || within(address, bytes, MODEL, MODEL_BYTES);
}

bool sswregs::is_unlocked() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_unlocked;
}

int32_t sswregs::read(uint64_t address, void *data, uint32_t bytes)
{
	if (data == nullptr)
		return BADACCESS;
	const bool firebirdmodel = within(address, bytes, MODEL_FIREBIRD, MODEL_BYTES);
	if (firebirdmodel || within(address, bytes, MODEL, MODEL_BYTES)) {
		uint8_t text[MODEL_BYTES];
		{
			std::lock_guard<std::mutex> g(m_lock);
			// Filling first leaves the chosen character after a short model text; a text of 256
			// bytes or more is cut and has no terminator.
			memset(text, m_fill, sizeof(text));
			memcpy(text, m_model.data(), m_model.size() < MODEL_BYTES ? m_model.size() : MODEL_BYTES);
			if (m_fill == 0 && m_model.size() < MODEL_BYTES)
				text[m_model.size()] = 0;
		}
		if (firebirdmodel) {
			// The whole text is swapped before the copy, so a read from the middle of a word still
			// gets the board's order: "ABCD" lies there as "DCBA".
			for (size_t i = 0; i + 4 <= MODEL_BYTES; i += 4) {
				uint8_t w[4] = { text[i + 3], text[i + 2], text[i + 1], text[i] };
				memcpy(text + i, w, 4);
			}
		}
		const uint64_t at = address - (firebirdmodel ? MODEL_FIREBIRD : MODEL);
		memcpy(data, text + at, bytes);
		return 1;
	}
	if (bytes != 4 || (address & 1))
		return BADACCESS;
	const uint16_t a = (uint16_t)(address & 0xFFFF);
	// With words 00fc:0800 and 00fe:ffff the register at 0x00fc reads 0x0800FFFF. Register 0 takes
	// the unlock word and reads 0.
	const uint32_t word = a == 0 ? 0 : (uint32_t)m_words.get(a) << 16 | m_words.get((uint16_t)(a + 2));
	memcpy(data, &word, 4);
	return 1;
}

int32_t sswregs::write(uint64_t address, const void *data, uint32_t bytes)
{
	if (data == nullptr || bytes != 4 || (address & 1) || within(address, bytes, MODEL, MODEL_BYTES) ||
	    within(address, bytes, MODEL_FIREBIRD, MODEL_BYTES))
		return BADACCESS;
	uint32_t value;
	memcpy(&value, data, 4);
	const uint16_t a = (uint16_t)(address & 0xFFFF);
	std::lock_guard<std::mutex> g(m_lock);
	if (a == 0) {
		// A wrong unlock word is refused but does not lock an unlocked camera again.
		if (!m_hasunlock || value != m_unlock)
			return REFUSED;
		m_unlocked = true;
		return 1;
	}
	if (!m_unlocked || m_words.is_readonly(a))
		return REFUSED;
	// Writing 0x08001234 at 0x00fc stores 0x0800 there and leaves word 0x00fe as it was.
	m_words.set(a, (uint16_t)(value >> 16));
	return 1;
}
