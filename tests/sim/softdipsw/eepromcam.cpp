/*
 * Puts a small state machine for EEPROM commands in front of another serial camera. answer()
 * strips the line end, offers the text to eeprom_answer() and hands the unchanged command to the
 * inner camera only when that returns false. Reads and writes reach the words only in state 2,
 * which takes the open command and then the enable command. An empty reply with true is deliberate
 * silence and is not passed on.
 */
#include "eepromcam.h"

#include <stdio.h>
#include <stdlib.h>

namespace {

// "0x" and one to four hex digits from `at`; the position after them.
bool hexword(const std::string &text, size_t at, uint16_t &value, size_t &next)
{
	if (text.compare(at, 2, "0x") != 0)
		return false;
	const char *start = text.c_str() + at + 2;
	char *end = nullptr;
	const unsigned long v = strtoul(start, &end, 16);
	// strtoul by itself would take a leading sign or blank and any number of digits, so the length
	// and the first character are checked as well.
	if (end == start || end - start > 4 || v > 0xFFFF || *start == '-' || *start == '+' || *start == ' ')
		return false;
	value = (uint16_t)v;
	next = (size_t)(end - text.c_str());
	return true;
}

} // namespace

eepromcam::eepromcam(serialcam *inner) : m_inner(inner) {}

void eepromcam::set_adjust(const std::string &open, const std::string &openreply, const std::string &enable,
			   const std::string &close)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_open = open;
	m_openreply = openreply;
	m_enable = enable;
	m_close = close;
}

bool eepromcam::is_adjusting() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_state == 2;
}

bool eepromcam::eeprom_answer(const std::string &text, std::string &reply)
{
	std::lock_guard<std::mutex> g(m_lock);
	if (!m_open.empty() && text == m_open) {
		// Opening again while adjusting drops back to state 1, so the enable command is needed
		// once more.
		m_state = 1;
		reply = m_openreply;
		return true;
	}
	if (!m_enable.empty() && text == m_enable) {
		if (m_state == 0) {
			reply = "E1";
		} else {
			m_state = 2;
			reply = text;
		}
		return true;
	}
	if (!m_close.empty() && text == m_close) {
		m_state = 0;
		reply = text;
		return true;
	}
	const bool read = text.compare(0, 5, "!EPR ") == 0;
	const bool write = text.compare(0, 5, "!EPW ") == 0;
	if (!read && !write)
		return false;
	if (m_state != 2) {
		reply = "E1";
		return true;
	}
	uint16_t address = 0, value = 0;
	size_t next = 0;
	// The text is at least the five characters of the command here, so the compare in hexword()
	// starts within the string.
	if (!hexword(text, 5, address, next)) {
		reply = "E2";
		return true;
	}
	if (read) {
		if (next != text.size()) {
			reply = "E2";
			return true;
		}
		auto raw = m_readreplies.find(address);
		if (raw != m_readreplies.end()) {
			reply = raw->second;
			return true;
		}
		char word[8];
		snprintf(word, sizeof(word), "%04X", m_words.get(address));
		reply = text + " " + word;
		return true;
	}
	// For "!EPW 0x00fc,0x0800" the address ends at 11, the comma, and the value runs from 12 to
	// 18, the text's size. The order of the tests matters, as the last one needs the position the
	// second hexword() call sets.
	if (next >= text.size() || text[next] != ',' || !hexword(text, next + 1, value, next) || next != text.size()) {
		reply = "E2";
		return true;
	}
	if (m_words.is_readonly(address)) {
		reply.clear();
		return true;
	}
	// softdipsw::set() does not look at the read-only mark, so it has to be tested before this.
	m_words.set(address, value);
	reply = text;
	return true;
}

void eepromcam::set_readreply(uint16_t address, const std::string &reply)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_readreplies[address] = reply;
}

bool eepromcam::answer_eeprom(const std::string &command, std::string &reply)
{
	std::string text = command;
	while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
		text.pop_back();
	if (!eeprom_answer(text, reply))
		return false;
	// A bare CR would count as an answer, so silence stays empty.
	if (!reply.empty())
		reply += "\r";
	return true;
}

std::string eepromcam::answer(const std::string &command)
{
	std::string reply;
	if (answer_eeprom(command, reply))
		return reply;
	return m_inner ? m_inner->answer(command) : std::string();
}

void eepromcam::set_baud(int baud)
{
	if (m_inner)
		m_inner->set_baud(baud);
}

void eepromcam::set_ccline(int line, int state)
{
	if (m_inner)
		m_inner->set_ccline(line, state);
}

void eepromcam::pulse()
{
	if (m_inner)
		m_inner->pulse();
}
