// Model files of the simulated TAVO camera: one line per fact, "#" starts a
// comment.
#include "tavosim.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace {

// The first word and the rest of the line after one blank.
void split(const std::string &line, std::string &word, std::string &rest)
{
	// Without a blank p is npos: word becomes the whole line and rest stays empty. Further blanks
	// stay in rest, so "value  X" gives a rest that starts with a blank.
	const size_t p = line.find(' ');
	word = line.substr(0, p);
	rest = p == std::string::npos ? std::string() : line.substr(p + 1);
}

// Mnemonics of two words ("CAI T", "WBL L", "ADJ ST", "UNQ 50"): the first
// word is one of these.
const char *const twowords[] = { "CAI", "WBL", "ADJ", "UNQ", "RSE", nullptr };

// The command name at the start of text and the value after it.
void split_mnemonic(const std::string &text, std::string &mnemonic, std::string &rest)
{
	std::string first, after;
	split(text, first, after);
	// "UNQ 50 3" gives the mnemonic "UNQ 50" and the rest "3", while "VER 1.0" matches no entry
	// and gives "VER" and "1.0". A listed word with nothing after it stays a name of one word.
	for (int i = 0; twowords[i] != nullptr && !after.empty(); i++) {
		if (first != twowords[i])
			continue;
		std::string second, tail;
		split(after, second, tail);
		mnemonic = first + " " + second;
		rest = tail;
		return;
	}
	mnemonic = first;
	rest = after;
}

} // namespace

// Returns an empty string for a line taken or skipped, otherwise the reason. Branches that touch
// members directly take m_lock themselves.
std::string tavosim::add_line(const std::string &raw)
{
	std::string line = raw;
	// Cutting '\r' lets files with CRLF ends load. Leading blanks stay, so an indented line has an
	// empty first word and is reported as unknown.
	while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
		line.pop_back();
	if (line.empty() || line[0] == '#')
		return std::string();
	std::string word, rest;
	split(line, word, rest);
	if (word == "model") {
		set_value("CAI T", rest);
	} else if (word == "version") {
		set_value("VER", rest);
	} else if (word == "baud") {
		std::lock_guard<std::mutex> g(m_lock);
		m_answerbaud = atoi(rest.c_str());
	} else if (word == "ports") {
		std::lock_guard<std::mutex> g(m_lock);
		m_ports = atoi(rest.c_str());
	} else if (word == "value") {
		std::string mnemonic, value;
		split_mnemonic(rest, mnemonic, value);
		set_value(mnemonic, value);
	} else if (word == "readonly") {
		std::lock_guard<std::mutex> g(m_lock);
		// The whole rest is the key, so a two-word mnemonic needs no splitting here.
		m_readonly[rest] = true;
	} else if (word == "range") {
		std::string mnemonic, value;
		split_mnemonic(rest, mnemonic, value);
		std::lock_guard<std::mutex> g(m_lock);
		m_ranges[mnemonic] = value;
	} else if (word == "bank") {
		std::string number, sets;
		split(rest, number, sets);
		std::istringstream in(sets);
		std::string pair;
		std::lock_guard<std::mutex> g(m_lock);
		// Pairs add to what the bank already holds, and those before a malformed pair stay stored.
		while (in >> pair) {
			const size_t eq = pair.find('=');
			if (eq == std::string::npos)
				return "bank entry without '=': " + pair;
			m_banks[atoi(number.c_str())].push_back({ pair.substr(0, eq), pair.substr(eq + 1) });
		}
	} else if (word == "script") {
		const size_t eq = rest.find('=');
		if (eq == std::string::npos)
			return "script without '=': " + rest;
		add_script(rest.substr(0, eq), rest.substr(eq + 1));
	} else if (word == "answer") {
		const size_t eq = rest.find('=');
		// The first '=' separates, so the answer itself may contain more of them.
		if (eq == std::string::npos)
			return "answer without '=': " + rest;
		add_answer(rest.substr(0, eq), rest.substr(eq + 1));
	} else if (word == "process") {
		std::istringstream in(rest);
		std::string status, trigger, letters, number;
		in >> status >> trigger >> letters >> number;
		// The number may be missing and is then passed on empty; the three words before it are
		// required.
		if (letters.empty())
			return "process without letters: " + rest;
		add_process(status, trigger, letters, number);
	} else {
		return "unknown line: " + line;
	}
	return std::string();
}

std::string tavosim::load_text(const std::string &text)
{
	std::istringstream in(text);
	std::string line;
	int n = 0;
	while (std::getline(in, line)) {
		// Comments and empty lines count too, so the number matches the text. Loading stops at the
		// first bad line, with the lines before it already applied.
		n++;
		const std::string why = add_line(line);
		if (!why.empty())
			return "line " + std::to_string(n) + ": " + why;
	}
	return std::string();
}

std::string tavosim::load(const std::string &path)
{
	std::ifstream in(path);
	if (!in)
		return "cannot read " + path;
	std::stringstream all;
	all << in.rdbuf();
	return load_text(all.str());
}
