/*
 * Keeps 16-bit words in a map under one mutex and mirrors them to a text file. load() builds the
 * map from the settings text, lays the state file over it and writes nothing; set() changes a word
 * and rewrites the whole file. The file has one "aaaa:vvvv" per line, which load() turns into the
 * comma form parse() reads.
 */
#include "softdipsw.h"

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

bool softdipsw::parse(const std::string &text, std::map<uint16_t, uint16_t> &words)
{
	std::string item;
	std::istringstream in(text);
	while (std::getline(in, item, ',')) {
		if (item.empty())
			continue;
		const size_t colon = item.find(':');
		if (colon == std::string::npos)
			return false;
		char *end = nullptr;
		const unsigned long a = strtoul(item.c_str(), &end, 16);
		// The address must end exactly at the colon, so "00fc:0800" gives word 0x00fc the value
		// 0x0800 and "00fcx:0800" is malformed. Items before a malformed one are already in the
		// map by then.
		if (end != item.c_str() + colon || a > 0xFFFF)
			return false;
		const char *v = item.c_str() + colon + 1;
		const unsigned long value = strtoul(v, &end, 16);
		if (end == v || *end != 0 || value > 0xFFFF)
			return false;
		words[(uint16_t)a] = (uint16_t)value;
	}
	return true;
}

bool softdipsw::load(const std::string &words, const std::string &statefile)
{
	std::map<uint16_t, uint16_t> seeded;
	// Parsing into a local map leaves the present words untouched when the text is malformed.
	if (!parse(words, seeded))
		return false;
	std::ifstream in(statefile);
	if (!statefile.empty() && in) {
		std::ostringstream text;
		text << in.rdbuf();
		std::string s = text.str();
		// Line ends become commas; the empty items this can make, as with CR LF, are skipped by
		// parse().
		for (char &c : s) {
			if (c == '\n' || c == '\r' || c == ' ')
				c = ',';
		}
		parse(s, seeded);
	}
	std::lock_guard<std::mutex> g(m_lock);
	m_words = seeded;
	m_statefile = statefile;
	return true;
}

uint16_t softdipsw::get(uint16_t address) const
{
	std::lock_guard<std::mutex> g(m_lock);
	auto it = m_words.find(address);
	return it == m_words.end() ? 0 : it->second;
}

bool softdipsw::has(uint16_t address) const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_words.count(address) != 0;
}

bool softdipsw::is_readonly(uint16_t address) const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_readonly.count(address) != 0;
}

int softdipsw::writes() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_writes;
}

void softdipsw::set(uint16_t address, uint16_t value)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_words[address] = value;
	m_writes++;
	// Saving under the lock keeps the file writes in the order of the changes.
	save_locked();
}

void softdipsw::save_locked() const
{
	if (m_statefile.empty())
		return;
	// Written aside and renamed over, so a reader never sees half a file.
	const std::string temporary = m_statefile + ".new";
	{
		// The inner scope closes and flushes the stream before the rename.
		std::ofstream out(temporary, std::ios::trunc);
		for (const auto &w : m_words) {
			char line[32];
			snprintf(line, sizeof(line), "%04x:%04x\n", w.first, w.second);
			out << line;
		}
	}
	rename(temporary.c_str(), m_statefile.c_str());
}
