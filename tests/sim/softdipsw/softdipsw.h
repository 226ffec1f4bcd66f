// The setting words a simulated camera keeps in its non-volatile memory
// (its soft DIP switches): 16-bit words by address, seeded from a settings
// text ("00fc:0800,00fe:ffff", hexadecimal) and kept in a state file once
// changed, so a later process that loads the same file sees the change, as
// a camera keeps its EEPROM across restarts. Thread-safe.
#pragma once

#include <stdint.h>

#include <map>
#include <mutex>
#include <string>

class softdipsw
{
public:
	// Words from `words` (absent words read 0), then from the state file
	// `statefile` when it exists (empty: none kept). False when the words
	// text is malformed.
	bool load(const std::string &words, const std::string &statefile = std::string());

	uint16_t get(uint16_t address) const;
	// Changes a word and writes the state file.
	void set(uint16_t address, uint16_t value);
	bool has(uint16_t address) const;

	// A word the camera refuses to change (the host's write fails).
	void set_readonly(uint16_t address) { std::lock_guard<std::mutex> g(m_lock); m_readonly[address] = true; }
	bool is_readonly(uint16_t address) const;
	// Words changed by writes so far.
	int writes() const;

	// "aaaa:vvvv,..." into a map; false when malformed.
	static bool parse(const std::string &text, std::map<uint16_t, uint16_t> &words);

private:
	void save_locked() const;

	mutable std::mutex m_lock;
	std::map<uint16_t, uint16_t> m_words;
	std::map<uint16_t, bool> m_readonly;
	std::string m_statefile;
	int m_writes = 0;
};
