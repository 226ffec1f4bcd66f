// The simulated TAVO camera: the command store, its text forms and the
// scripted answers.
#include "tavosim.h"

#include <stdio.h>
#include <stdlib.h>

#include "qMisc.h"

namespace {

// Answers serial command texts as a camera would, from a store of one value text per command.
// respond() strips the carriage return and port suffix, records the text, then looks for a reply
// in a fixed order: a queued script answer, a fixed answer, and last the store through reply_to().
// Script and fixed answers bypass the store, so a text they answer sets no value and starts no
// process. The private methods take no lock; they rely on respond() holding m_lock.
const char CR = '\r';

// Commands every camera of the line answers, with the echo it gives.
const char *const builtin[][2] = {
	{ "INI", "INI" },
	{ "CAN", "CAN" },
	{ "RSE N", "RSE N" },
	{ nullptr, nullptr },
};

bool ends_with(const std::string &s, const char *tail)
{
	const std::string t(tail);
	// The size check must come first: the unsigned subtraction would wrap for a text shorter than
	// the tail.
	return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// One script answer as the line delivers it.
serialreply make_reply(const std::string &answer)
{
	serialreply r;
	if (answer == "!silent")
		return r;
	if (answer.compare(0, 7, "!fault:") == 0) {
		// A code that does not come out negative as an int becomes -1, so a scripted fault is
		// below zero even for "!fault:5" or unreadable digits.
		r.fault = (int)strtoul(answer.c_str() + 7, nullptr, 16);
		if (r.fault >= 0)
			r.fault = -1;
		return r;
	}
	if (answer.compare(0, 6, "!nocr:") == 0) {
		r.pieces.push_back(answer.substr(6));
		return r;
	}
	if (answer.compare(0, 6, "!long:") == 0) {
		r.pieces.push_back(std::string((size_t)atoi(answer.c_str() + 6), 'A') + CR);
		return r;
	}
	if (answer.compare(0, 8, "!pieces:") == 0) {
		std::string rest = answer.substr(8);
		size_t p;
		// Only the last piece gets the carriage return: "!pieces:AB^C" yields "AB", then "C" with
		// it.
		while ((p = rest.find('^')) != std::string::npos) {
			r.pieces.push_back(rest.substr(0, p));
			rest.erase(0, p + 1);
		}
		r.pieces.push_back(rest + CR);
		return r;
	}
	r.pieces.push_back(answer + CR);
	return r;
}

} // namespace

tavosim::tavosim() : m_tick([] { return (uint64_t)qMisc::tickcount64(); }), m_answerbaud(0), m_baud(9600), m_ports(1)
{
}

void tavosim::set_value(const std::string &mnemonic, const std::string &value)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_values[mnemonic] = value;
}

std::string tavosim::get_value(const std::string &mnemonic) const
{
	std::lock_guard<std::mutex> g(m_lock);
	auto it = m_values.find(mnemonic);
	// An unknown command and one without a value both read as ""; has() tells them apart.
	return it == m_values.end() ? std::string() : it->second;
}

bool tavosim::has(const std::string &mnemonic) const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_values.count(mnemonic) != 0;
}

void tavosim::add_script(const std::string &text, const std::string &answers)
{
	std::lock_guard<std::mutex> g(m_lock);
	// New answers queue behind those still waiting for the same text. "E1|!silent" adds two, used
	// in that order.
	std::deque<std::string> &queue = m_scripts[text];
	std::string rest = answers;
	size_t p;
	while ((p = rest.find('|')) != std::string::npos) {
		queue.push_back(rest.substr(0, p));
		rest.erase(0, p + 1);
	}
	queue.push_back(rest);
}

void tavosim::add_answer(const std::string &text, const std::string &answer)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_answers[text] = answer;
}

void tavosim::add_process(const std::string &status, const std::string &trigger, const std::string &letters,
			  const std::string &errornumber)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_processes[trigger] = process{ status, letters, errornumber };
}

void tavosim::start_process(const std::string &key, const std::string &value)
{
	auto it = m_processes.find(key);
	if (it == m_processes.end())
		return;
	// A copy runs, so polls can use up its letters while the definition stays whole for the next
	// start.
	m_running[it->second.status] = it->second;
	// The letter A cancels the process: its status reads A from then on.
	if (value == "A")
		m_running[it->second.status].letters = "A";
}

bool tavosim::poll_process(const std::string &status)
{
	auto it = m_running.find(status);
	if (it == m_running.end() || it->second.letters.empty())
		return false;
	// With letters "SSF", successive polls show S, S, F and then F again.
	process &p = it->second;
	const char letter = p.letters[0];
	// The last letter stays until the next process starts.
	if (p.letters.size() > 1)
		p.letters.erase(0, 1);
	// The letter goes into the store, where reply_to() looks it up right after this call.
	m_values[status] = std::string(1, letter);
	if (letter == 'E' && !p.errornumber.empty() && !status.empty())
		m_values[status.substr(0, status.size() - 1) + "E"] = p.errornumber;
	return true;
}

std::vector<tavosim::line> tavosim::transcript() const
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_transcript;
}

std::vector<std::string> tavosim::texts() const
{
	std::lock_guard<std::mutex> g(m_lock);
	std::vector<std::string> out;
	for (const line &l : m_transcript)
		out.push_back(l.text + l.port);
	return out;
}

void tavosim::clear_transcript()
{
	std::lock_guard<std::mutex> g(m_lock);
	m_transcript.clear();
}

void tavosim::set_memorylog(bool on)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_memorylog = on;
	if (!on)
		std::vector<line>().swap(m_transcript);
}

void tavosim::set_baud(int baud)
{
	std::lock_guard<std::mutex> g(m_lock);
	m_baud = baud;
}

std::string tavosim::answer(const std::string &command)
{
	// A fault code is dropped here: a reply without pieces gives "", just as silence does.
	serialreply r = respond(command);
	std::string whole;
	for (const std::string &piece : r.pieces)
		whole += piece;
	return whole;
}

serialreply tavosim::respond(const std::string &command)
{
	std::lock_guard<std::mutex> g(m_lock);
	std::string text = command;
	if (!text.empty() && text.back() == CR)
		text.pop_back();
	std::string port;
	// With a single port, a trailing "/1" or "/2" stays part of the text.
	if (m_ports > 1 && (ends_with(text, "/1") || ends_with(text, "/2"))) {
		port = text.substr(text.size() - 2);
		text.erase(text.size() - 2);
	}
	// Recorded before the rate is checked, so a text sent at the wrong baud rate still appears,
	// with an empty reply.
	if (m_memorylog)
		m_transcript.push_back(line{ text, port, m_baud, m_tick(), std::string() });
	if (!m_logfile.empty()) {
		FILE *f = fopen(m_logfile.c_str(), "a");
		if (f != nullptr) {
			fprintf(f, "%d %s%s\n", m_baud, text.c_str(), port.c_str());
			fclose(f);
		}
	}
	serialreply r;
	// At a rate the camera does not answer, the reply has no pieces and no script answer is used
	// up.
	if (m_answerbaud == 0 || m_baud == m_answerbaud) {
		bool found = false;
		r = scripted(text, port, found);
		if (!found) {
			auto fixed = m_answers.find(text + port);
			if (fixed != m_answers.end())
				r = make_reply(fixed->second);
			else
				r.pieces.push_back(reply_to(text) + port + CR);
		}
	}
	if (m_memorylog) {
		// The last entry is still this command's, because m_lock has been held since it was added.
		std::string &said = m_transcript.back().reply;
		for (const std::string &piece : r.pieces)
			said += piece;
		if (!said.empty() && said.back() == CR)
			said.pop_back();
	}
	return r;
}

serialreply tavosim::scripted(const std::string &text, const std::string &port, bool &found)
{
	auto it = m_scripts.find(text + port);
	// found is reported separately because a scripted "!silent" also gives a reply without pieces.
	// A used-up queue counts as not found, so the usual answers return.
	found = it != m_scripts.end() && !it->second.empty();
	if (!found)
		return serialreply();
	const std::string answer = it->second.front();
	it->second.pop_front();
	return make_reply(answer);
}

std::string tavosim::set_key(const std::string &text) const
{
	std::string best;
	for (const auto &kv : m_values) {
		// A command with a suffix ("SHT/R") is set as "SHT 1052/R".
		const std::string key = kv.first.substr(0, kv.first.find('/'));
		// The longest match wins: with both "CAI" and "CAI T" stored, "CAI T X" selects "CAI T".
		// The check below wants a separator or the end after the key, so "SHTX" does not match
		// "SHT".
		if (key.size() <= best.size() || text.compare(0, key.size(), key) != 0)
			continue;
		if (text.size() == key.size() || text[key.size()] == ' ' || text[key.size()] == ',')
			best = key;
	}
	return best;
}

std::string tavosim::reply_to(const std::string &text)
{
	for (int i = 0; builtin[i][0] != nullptr; i++) {
		// A stored command of the same name takes precedence over the built-in echo.
		if (text == builtin[i][0] && m_values.count(text) == 0)
			return builtin[i][1];
	}
	if (!text.empty() && text[0] == '?') {
		// Polling comes before the lookup so that this query already sees the new status letter.
		poll_process(text.substr(1));
		auto it = m_values.find(text.substr(1));
		if (it == m_values.end())
			return "E1";
		return it->second.empty() ? it->first : it->first + " " + it->second;
	}
	if (!text.empty() && text[0] == '%') {
		auto it = m_ranges.find(text.substr(1));
		return it == m_ranges.end() ? "E1" : it->first + " " + it->second;
	}
	// Tested before sets, otherwise "SHT ?" would store "?" as the value.
	if (ends_with(text, " ?")) {
		auto it = m_ranges.find(text.substr(0, text.size() - 2));
		return it == m_ranges.end() ? "E1" : it->first + " ? " + it->second;
	}
	const std::string key = set_key(text);
	if (key.empty())
		return "E1";
	if (text.size() == key.size()) {
		// The key may exist only in a suffixed form such as "SHT/R", so the bare name is looked up
		// again.
		if (m_values.count(key) == 0 || m_readonly.count(key) != 0)
			return "E1";
		start_process(key);
		return key;
	}
	std::string value = text.substr(key.size() + 1);
	std::string target = key;
	// "SHT 1052/R" stores 1052 under "SHT/R" if that command exists; otherwise the slash stays in
	// the value of "SHT".
	const size_t suffix = value.rfind('/');
	if (suffix != std::string::npos && m_values.count(key + value.substr(suffix)) != 0) {
		target = key + value.substr(suffix);
		value.erase(suffix);
	}
	if (m_values.count(target) == 0 || m_readonly.count(target) != 0)
		return "E1";
	m_values[target] = value;
	start_process(key, value);
	if (target == "WBL L") {
		auto bank = m_banks.find(atoi(value.c_str()));
		if (bank != m_banks.end()) {
			// Bank values are written directly, without the read-only check and without starting
			// processes.
			for (const auto &kv : bank->second)
				m_values[kv.first] = kv.second;
		}
	}
	// A three-letter mnemonic echoes the text; a longer one (with a blank
	// inside, as "WBL L") its name, a comma and the value, whatever the
	// set's separator.
	if (key.size() <= 3)
		return text;
	// "WBL L 3" echoes as "WBL L,3". The value is cut from the text again because a suffix may
	// have been erased from the stored one.
	return key + "," + text.substr(key.size() + 1);
}
