/*
 * The simulated GenICam camera's description language (genicamsim.h) and
 * the changes a test makes to the tree after loading it.
 */
#include "genicamsim.h"

#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>

namespace {

std::string unescape(const std::string &s)
{
	std::string out;
	for (size_t i = 0; i < s.size(); i++) {
		// An escape needs two characters after the percent sign, and strtol must consume both of
		// them. Otherwise the sign stays as ordinary text: "a%20b" becomes "a b", while "50%" and
		// "%zz" come out unchanged.
		if (s[i] == '%' && i + 2 < s.size()) {
			char hex[3] = { s[i + 1], s[i + 2], 0 };
			char *end = nullptr;
			const long v = strtol(hex, &end, 16);
			if (end == hex + 2) {
				out.push_back((char)v);
				i += 2;
				continue;
			}
		}
		out.push_back(s[i]);
	}
	return out;
}

std::vector<std::string> split(const std::string &s, char by)
{
	std::vector<std::string> parts;
	size_t at = 0;
	// The bound includes s.size(), so a trailing separator yields a last empty part and an empty
	// string yields one empty part. "A:Da,B" split at ',' gives "A:Da" and "B".
	while (at <= s.size()) {
		size_t next = s.find(by, at);
		if (next == std::string::npos)
			next = s.size();
		parts.push_back(s.substr(at, next - at));
		at = next + 1;
	}
	return parts;
}

const struct {
	const char *word;
	int32_t type;
} typewords[] = {
	{ "integer", GICTYPE_INTEGER }, { "boolean", GICTYPE_BOOLEAN },	    { "command", GICTYPE_COMMAND },
	{ "float", GICTYPE_FLOAT },	{ "string", GICTYPE_STRING },	    { "enumeration", GICTYPE_ENUMERATION },
	{ nullptr, 0 },
};

} // namespace

bool genicamsim::load(const std::string &path, std::string *error)
{
	std::ifstream in(path);
	if (!in) {
		if (error)
			*error = "cannot read " + path;
		return false;
	}
	std::stringstream text;
	text << in.rdbuf();
	return load_text(text.str(), error);
}

bool genicamsim::load_text(const std::string &text, std::string *error)
{
	{
		// This lock must end with its block, because apply takes the same non-recursive mutex.
		// Holds, execution counts and the traffic log are not cleared here and carry over into the
		// new tree.
		std::lock_guard<std::mutex> g(m_lock);
		m_features.clear();
		m_effects.clear();
		m_refusals.clear();
		m_memory.clear();
		m_memorybase = 0;
	}
	return apply(text, error);
}

bool genicamsim::apply(const std::string &text, std::string *error)
{
	std::lock_guard<std::mutex> g(m_lock);
	std::istringstream lines(text);
	std::string line;
	int number = 0;
	while (std::getline(lines, line)) {
		number++;
		// Comments are cut before unescaping, so a value can still contain the sign when it is
		// written as %23.
		const size_t hash = line.find('#');
		if (hash != std::string::npos)
			line.erase(hash);
		std::string why;
		// Statements before the failing line stay applied. The reported number starts at 1 and
		// counts blank and comment lines too.
		if (!parse_line(line, &why)) {
			if (error)
				*error = "line " + std::to_string(number) + ": " + why;
			return false;
		}
	}
	return true;
}

bool genicamsim::parse_value(feature &f, const std::string &text, value &out)
{
	out = value();
	switch (f.type) {
	case GICTYPE_INTEGER:
	case GICTYPE_BOOLEAN:
		// Base 0 takes the notation from the prefix: "0x10" reads as 16 and "010" as 8. Text that
		// is no number, the empty text included, reads as 0.
		out.i = strtoll(text.c_str(), nullptr, 0);
		return true;
	case GICTYPE_FLOAT:
		out.f = strtod(text.c_str(), nullptr);
		return true;
	case GICTYPE_STRING:
	case GICTYPE_ENUMERATION:
		out.s = text;
		return true;
	default:
		return false;
	}
}

// Runs with m_lock held by apply and needs a non-null error, which it writes without checking. A
// blank line is accepted and does nothing.
bool genicamsim::parse_line(const std::string &line, std::string *error)
{
	std::istringstream words(line);
	std::vector<std::string> tokens;
	std::string w;
	// Unescaping comes after the split at blanks, so a %20 stays inside its token instead of
	// ending it.
	while (words >> w)
		tokens.push_back(unescape(w));
	if (tokens.empty())
		return true;

	if (tokens[0] == "memory") {
		uint64_t size = 0;
		for (size_t i = 1; i < tokens.size(); i++) {
			const size_t eq = tokens[i].find('=');
			const std::string key = tokens[i].substr(0, eq);
			const std::string val = eq == std::string::npos ? "" : tokens[i].substr(eq + 1);
			if (key == "base")
				m_memorybase = strtoull(val.c_str(), nullptr, 0);
			else if (key == "size")
				size = strtoull(val.c_str(), nullptr, 0);
		}
		if (size > (64u << 20)) {
			*error = "memory window too large";
			return false;
		}
		// A later memory statement replaces the window with its contents, and one without a size
		// leaves it empty. With base=0x1000, the byte at 0x1003 starts as 0x03 xor 0x5A, which is
		// 0x59.
		m_memory.assign((size_t)size, 0);
		// A recognisable pattern: each byte its address's low byte xor 0x5A.
		for (size_t i = 0; i < m_memory.size(); i++)
			m_memory[i] = (uint8_t)((m_memorybase + i) ^ 0x5A);
		return true;
	}
	if (tokens[0] == "effect") {
		if (tokens.size() != 4) {
			*error = "effect <command> <feature> <sequence>";
			return false;
		}
		// The sequence is kept as text and the names are not looked up, so an effect may precede
		// its features. Statements for one command add up, in contrast to set_effect, which
		// replaces the sequence of a known pair.
		m_effects[tokens[1]].push_back(std::make_pair(tokens[2], tokens[3]));
		return true;
	}

	int32_t type = -1;
	for (int i = 0; typewords[i].word != nullptr; i++) {
		if (tokens[0] == typewords[i].word)
			type = typewords[i].type;
	}
	if (type < 0 || tokens.size() < 2) {
		*error = "unknown statement " + tokens[0];
		return false;
	}
	feature &f = m_features[tokens[1]];
	// A name declared again starts from scratch: nothing of its former description or values is
	// kept.
	f = feature();
	f.name = tokens[1];
	f.type = type;
	f.access = type == GICTYPE_COMMAND ? GICACCESS_WRITEONLY : GICACCESS_READWRITE;
	std::vector<std::pair<std::string, std::string>> pervalues;
	std::string initial;
	for (size_t i = 2; i < tokens.size(); i++) {
		// The first '=' separates, so a value may contain more of them. "value@Line0=1" gives the
		// key "value@Line0" and the value "1", stored below for entry "Line0".
		const size_t eq = tokens[i].find('=');
		if (eq == std::string::npos) {
			*error = "key=value expected: " + tokens[i];
			return false;
		}
		const std::string key = tokens[i].substr(0, eq);
		const std::string val = tokens[i].substr(eq + 1);
		if (key == "access")
			f.access = atoi(val.c_str());
		else if (key == "value")
			initial = val;
		else if (key.compare(0, 6, "value@") == 0)
			pervalues.push_back(std::make_pair(key.substr(6), val));
		else if (key == "min")
			f.min = strtod(val.c_str(), nullptr), f.ranged = true;
		else if (key == "max")
			f.max = strtod(val.c_str(), nullptr), f.ranged = true;
		else if (key == "inc")
			f.inc = strtod(val.c_str(), nullptr);
		else if (key == "unit")
			f.unit = val;
		else if (key == "selector")
			f.selector = val;
		else if (key == "memory")
			f.memory = val;
		else if (key == "form")
			f.form = atoi(val.c_str());
		else if (key == "attr2")
			f.attribute2 = (int32_t)strtol(val.c_str(), nullptr, 0);
		else if (key == "entries") {
			for (const std::string &e : split(val, ',')) {
				const size_t colon = e.find(':');
				if (colon == std::string::npos)
					f.entries.push_back({ e, e });
				else
					f.entries.push_back({ e.substr(0, colon), e.substr(colon + 1) });
			}
		} else {
			*error = "unknown key " + key;
			return false;
		}
	}
	// Without a value key the text is empty, which gives 0 or an empty string by type. Commands
	// have no value, so parse_value returns false for them and the result is ignored.
	parse_value(f, initial, f.initial);
	for (const auto &p : pervalues)
		parse_value(f, p.second, f.initial_per[p.first]);
	f.current = f.initial;
	f.current_per = f.initial_per;
	rebuild_table(f);
	return true;
}

// Must follow each change of f.entries, since f.list points into f.table. Rebuilding may move that
// storage, so a list pointer obtained earlier is no longer valid afterwards.
void genicamsim::rebuild_table(feature &f)
{
	f.table.assign(f.entries.size(), GICEnumEntry());
	for (size_t i = 0; i < f.entries.size(); i++) {
		GICEnumEntry &e = f.table[i];
		memset(&e, 0, sizeof(e));
		// An entry's number is its position: with entries=A:Da,B, A is 0 and B is 1.
		e.value = (int64_t)i;
		// The record was zeroed, so a shorter name ends in zero bytes. A name as long as the field
		// or longer fills it, cut where needed, with no terminator.
		memcpy(e.name, f.entries[i].name.data(),
		       f.entries[i].name.size() < sizeof(e.name) ? f.entries[i].name.size() : sizeof(e.name));
		memcpy(e.display, f.entries[i].display.data(),
		       f.entries[i].display.size() < sizeof(e.display) ? f.entries[i].display.size() : sizeof(e.display));
		e.access = GICACCESS_READWRITE;
	}
	f.list.entries = f.table.empty() ? nullptr : f.table.data();
	f.list.count = (int32_t)f.table.size();
}

// A wrong name in a test stops the program here instead of returning an error. Callers hold
// m_lock, and the reference stays good until the feature is erased.
genicamsim::feature &genicamsim::must(const std::string &name)
{
	feature *f = find(name);
	if (f == nullptr) {
		fprintf(stderr, "genicamsim: no feature %s\n", name.c_str());
		abort();
	}
	return *f;
}

void genicamsim::refuse(const std::string &name, int op, int32_t code, int times, int after)
{
	std::lock_guard<std::mutex> g(m_lock);
	// A second call for the same feature and operation replaces the first, counts included. The
	// name is not checked.
	m_refusals[std::make_pair(name, op)] = { code, times, after };
}

void genicamsim::hold_answer(const std::string &name, const std::string &text, const std::string &command,
			     int limit_ms)
{
	std::lock_guard<std::mutex> g(m_lock);
	must(name);
	// Stores how often the command has run so far, so that earlier runs don't release the answer:
	// after two runs it stores 2, and the third is the one awaited.
	m_holds[name].push_back({ text, command, m_executions[command], limit_ms });
}

bool genicamsim::wait_held(int n, int ms)
{
	std::unique_lock<std::mutex> g(m_lock);
	// The wait gives up the lock while it sleeps, so reads on other threads can proceed. The
	// result is false if the time ends with fewer than n held.
	return m_changed.wait_for(g, std::chrono::milliseconds(ms), [&] { return m_held >= n; });
}

void genicamsim::set_access(const std::string &name, int access)
{
	std::lock_guard<std::mutex> g(m_lock);
	must(name).access = access;
}

void genicamsim::set_range(const std::string &name, double min, double max, double inc)
{
	std::lock_guard<std::mutex> g(m_lock);
	feature &f = must(name);
	f.min = min;
	f.max = max;
	f.inc = inc;
	f.ranged = true;
}

void genicamsim::set_unit(const std::string &name, const std::string &unit)
{
	std::lock_guard<std::mutex> g(m_lock);
	must(name).unit = unit;
}

void genicamsim::set_form(const std::string &name, int form)
{
	std::lock_guard<std::mutex> g(m_lock);
	must(name).form = form;
}

void genicamsim::set_entries(const std::string &name, const std::vector<std::string> &entries)
{
	std::lock_guard<std::mutex> g(m_lock);
	feature &f = must(name);
	f.entries.clear();
	for (const std::string &e : entries) {
		const size_t colon = e.find(':');
		if (colon == std::string::npos)
			f.entries.push_back({ e, e });
		else
			f.entries.push_back({ e.substr(0, colon), e.substr(colon + 1) });
	}
	rebuild_table(f);
}

void genicamsim::set_value_text(const std::string &name, const std::string &text, const std::string &entry)
{
	std::lock_guard<std::mutex> g(m_lock);
	feature &f = must(name);
	value v;
	parse_value(f, text, v);
	if (entry.empty() || f.selector.empty()) {
		f.initial = v;
		f.current = v;
		// A value set without an entry applies to the whole feature, so the values kept per entry
		// are dropped; otherwise they would still hide it.
		if (!f.selector.empty()) {
			f.initial_per.clear();
			f.current_per.clear();
		}
	} else {
		f.initial_per[entry] = v;
		f.current_per[entry] = v;
	}
}

std::string genicamsim::value_text(const std::string &name, const std::string &entry)
{
	std::lock_guard<std::mutex> g(m_lock);
	feature &f = must(name);
	if (!f.memory.empty())
		return "";
	if (entry.empty() || f.selector.empty())
		return format(f, f.selector.empty() ? f.current : slot(f));
	auto it = f.current_per.find(entry);
	// An entry without a value of its own shows the description value.
	return format(f, it != f.current_per.end() ? it->second : f.initial);
}

void genicamsim::set_sequence(const std::string &name, const std::string &sequence)
{
	{
		std::lock_guard<std::mutex> g(m_lock);
		must(name);
		// The sequence is stored as the effect of a made-up command, which is then executed, so it
		// takes the same path as a real command. Clearing first keeps an earlier sequence from
		// starting again.
		m_effects["<now>"].clear();
		m_effects["<now>"].push_back(std::make_pair(name, sequence));
	}
	feature now;
	now.name = "<now>";
	std::lock_guard<std::mutex> g(m_lock);
	execute(now);
}

void genicamsim::set_effect(const std::string &command, const std::string &name, const std::string &sequence)
{
	std::lock_guard<std::mutex> g(m_lock);
	auto &list = m_effects[command];
	for (auto &e : list) {
		if (e.first == name) {
			e.second = sequence;
			return;
		}
	}
	list.push_back(std::make_pair(name, sequence));
}

void genicamsim::remove(const std::string &name)
{
	std::lock_guard<std::mutex> g(m_lock);
	// An unknown name is ignored. Effects, refusals and holds that mention the feature remain.
	m_features.erase(name);
}

bool genicamsim::has(const std::string &name)
{
	std::lock_guard<std::mutex> g(m_lock);
	return find(name) != nullptr;
}

std::vector<std::string> genicamsim::traffic()
{
	std::lock_guard<std::mutex> g(m_lock);
	return m_traffic;
}

void genicamsim::clear_traffic()
{
	std::lock_guard<std::mutex> g(m_lock);
	m_traffic.clear();
}

// The caller holds m_lock; wait_count needs this form because count would lock the mutex a second
// time. Prefixes match longer names too: "get Gain" also counts "get GainAuto".
int genicamsim::count_locked(const std::string &prefix)
{
	int n = 0;
	for (const std::string &line : m_traffic)
		n += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
	return n;
}

int genicamsim::count(const std::string &prefix)
{
	std::lock_guard<std::mutex> g(m_lock);
	return count_locked(prefix);
}

bool genicamsim::wait_count(const std::string &prefix, int n, int ms)
{
	std::unique_lock<std::mutex> g(m_lock);
	// Lines already in the log count, so a test that waits for new ones clears the log first or
	// raises n.
	return m_changed.wait_for(g, std::chrono::milliseconds(ms), [&] { return count_locked(prefix) >= n; });
}
