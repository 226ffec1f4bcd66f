// The board set description of the Phoenix stand-in (keys in phxsim.h):
// parsed whole into a new set, which replaces the old one only when every
// line was understood, so a bad file leaves no half-built boards behind.
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <sstream>

#include "camsim.h"
#include "iidc2sim.h"
#include "phxsim_model.h"

namespace phxsim {

namespace {

// Turns %XX into the byte it names, so "%41" becomes "A". A percent sign without two hex digits
// after it stays as it is, as in "%4G" or a trailing "%4".
std::string unescape(const std::string &s)
{
	std::string out;
	for (size_t i = 0; i < s.size(); i++) {
		if (s[i] == '%' && i + 2 < s.size()) {
			char hex[3] = { s[i + 1], s[i + 2], 0 };
			char *end = nullptr;
			long v = strtol(hex, &end, 16);
			// Both digits must have been consumed; strtol alone would accept "4G" as 4.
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

// Base 0 accepts decimal, 0x hex and leading-zero octal. Empty text and trailing characters are
// refused.
bool number(const std::string &text, uint64_t &value)
{
	if (text.empty())
		return false;
	char *end = nullptr;
	value = strtoull(text.c_str(), &end, 0);
	return end && *end == 0;
}

bool signed_number(const std::string &text, int64_t &value)
{
	if (text.empty())
		return false;
	char *end = nullptr;
	value = strtoll(text.c_str(), &end, 0);
	return end && *end == 0;
}

// Holds the whole state of one load. `boards` owns everything built so far, while `b` and `c`
// merely point at the board and channel being read. Keys that depend on each other are collected
// and applied when the channel ends, so their order within it does not matter.
struct parser {
	std::map<int, std::unique_ptr<board>> boards;
	board *b = nullptr;
	channel *c = nullptr;
	std::string folder;
	std::string name;
	int line = 0;
	std::string error;

	// Returns false so that callers can report and leave in one statement.
	bool fail(const std::string &why)
	{
		error = name + ":" + std::to_string(line) + ": " + why;
		return false;
	}

	// Copies the final addresses into the device words only now, because the cxp.* keys that
	// change them may stand anywhere in the channel. Clearing `c` sends the keys that follow a new
	// board line to board_key.
	void finish_channel()
	{
		if (!c)
			return;
		c->words[0x001C] = c->iidc2address;
		c->words[0x300C] = c->acqstart;
		c->words[0x3010] = c->acqstop;
		c = nullptr;
	}

	bool board_key(const std::string &key, const std::string &value)
	{
		uint64_t v = 0;
		std::string why;
		if (key == "properties") {
			b->properties = value;
		} else if (key == "design") {
			b->design = value;
		} else if (const int r = firmware_key(*b, key, value, why)) {
			if (r < 0)
				return fail(why);
		} else {
			if (!number(value, v))
				return fail("a number is needed for " + key);
			if (key == "info")
				b->info = (uint32_t)v;
			else if (key == "revhw")
				b->revhw = (uint32_t)v;
			else if (key == "revsw")
				b->revsw = (uint32_t)v;
			else if (key == "revfwlib")
				b->revfwlib = (uint32_t)v;
			else if (key == "pcie")
				b->pcie = (uint32_t)v;
			else
				return fail("unknown board key " + key);
		}
		if (b->properties.find("CXP") != std::string::npos) {
			for (auto &ch : b->channels)
				ch.second->cxp = true;
		}
		return true;
	}

	// Creates the serial camera on first use, so a channel without any key that needs one keeps a
	// null `camera`.
	camsim &camera()
	{
		if (!c->camera)
			c->camera.reset(new camsim);
		return *c->camera;
	}

	bool channel_key(const std::string &key, const std::string &value)
	{
		static const struct {
			const char *key;
			uint32_t address;
		} texts[] = {
			{ "cxp.vendor", 0x2000 }, { "cxp.model", 0x2020 }, { "cxp.manufacture", 0x2040 },
			{ "cxp.version", 0x2070 }, { "cxp.serial", 0x20B0 }, { "cxp.userid", 0x20C0 }, { nullptr, 0 },
		};
		for (int i = 0; texts[i].key; i++) {
			if (key == texts[i].key) {
				// Text longer than the size held for its address is cut to that size.
				c->texts[texts[i].address] = value.substr(0, c->textsize[texts[i].address]);
				c->cxp = true;
				return true;
			}
		}
		if (key == "port") {
			c->port = value;
			return true;
		}
		if (key == "camera.model") {
			camera().set_model(value);
			return true;
		}
		if (key == "serial.unknown") {
			camera().set_unknown_answer(value);
			return true;
		}
		// The rest of the key pairs a command with its answer: serial.cmd.1 and serial.ans.1 meet
		// in one entry, whichever comes first. The camera is created here because flush_camera
		// drops the pairs of a channel that has none.
		if (key.compare(0, 11, "serial.cmd.") == 0) {
			pending[key.substr(11)].first = value;
			camera();
			return true;
		}
		if (key.compare(0, 11, "serial.ans.") == 0) {
			pending[key.substr(11)].second = value;
			camera();
			return true;
		}
		// Only stored here. flush_ssw checks the names and builds the registers once all of them
		// are known.
		if (key.compare(0, 4, "ssw.") == 0) {
			ssw[key.substr(4)] = value;
			c->cxp = true;
			return true;
		}
		if (key == "cxp.iidc2") {
			// A path that starts with a slash is used as it is; others are taken relative to the
			// folder of the description.
			const std::string path = !value.empty() && value[0] == '/' ? value : folder + value;
			c->iidc2.reset(new iidc2sim);
			std::string why;
			if (!c->iidc2->load(path, &why))
				return fail("camera description: " + why);
			// The default applies only when no address was given earlier. A later cxp.iidc2address
			// still replaces it.
			if (!c->iidc2address)
				c->iidc2address = 0x10000000;
			c->cxp = true;
			return true;
		}
		// Signed, so that negative status codes can be written. For the 32-bit unsigned fields -1
		// and 0xFFFFFFFF end up the same after the cast.
		int64_t n = 0;
		if (!signed_number(value, n))
			return fail("a number is needed for " + key);
		if (key == "open.status")
			c->openstatus = (int32_t)n;
		else if (key == "clinfo")
			c->clinfo = (uint32_t)n;
		else if (key == "cxp.bitrate")
			c->bitrate = (uint32_t)n;
		else if (key == "cxp.discovery")
			c->discovery = (uint32_t)n;
		else if (key == "cxp.crc")
			c->crc = (uint32_t)n;
		else if (key == "serial.busy.count")
			busy[0] = (int)n;
		else if (key == "serial.busy.ms")
			busy[1] = (int)n;
		else if (key == "serial.silent.baud")
			camera().set_silent_baud((int)n);
		else if (key == "serial.pieces")
			c->pieces = (int)n;
		else if (key == "cxp.standard")
			c->words[0x0000] = (uint32_t)n;
		else if (key == "cxp.controlpacket")
			c->words[0x400C] = (uint32_t)n;
		else if (key == "cxp.streampacket")
			c->words[0x4010] = (uint32_t)n;
		else if (key == "cxp.connection")
			c->words[0x4014] = (uint32_t)n;
		else if (key == "cxp.connectiondefault")
			c->words[0x4018] = (uint32_t)n;
		else if (key == "cxp.acqstart")
			c->acqstart = (uint32_t)n;
		else if (key == "cxp.acqstop")
			c->acqstop = (uint32_t)n;
		else if (key == "cxp.resetreads")
			c->resetreads = (int)n;
		else if (key == "cxp.iidc2address")
			c->iidc2address = (uint32_t)n;
		else if (key == "frame.period")
			c->period = (int)n;
		else if (key == "frame.trigger")
			c->external = n != 0;
		else if (key == "stamp.start")
			c->stampstart = (uint64_t)n;
		else if (key == "stamp.frame")
			c->stampframe = (uint64_t)n;
		else if (key == "stamp.line")
			c->stampline = (uint64_t)n;
		else
			return fail("unknown channel key " + key);
		// Any numeric cxp.* key that was accepted also makes the channel a CoaXPress one, even on
		// a board whose properties lack "CXP".
		if (key.compare(0, 4, "cxp.") == 0)
			c->cxp = true;
		return true;
	}

	// The setting-word keys of the channel being read, by the name after
	// "ssw.": words, state (the state file, relative to the folder),
	// unlock, originalmodel, originalmodel.fill.
	std::map<std::string, std::string> ssw;

	// Builds the setting words from the collected keys. It needs `c` to be still the channel they
	// were read for, so it runs before finish_channel.
	bool flush_ssw()
	{
		if (!c || ssw.empty())
			return true;
		std::map<std::string, std::string> keys;
		// The swap empties the member at once, so the next channel starts without leftovers.
		keys.swap(ssw);
		for (const auto &k : keys) {
			if (k.first != "words" && k.first != "state" && k.first != "unlock" && k.first != "originalmodel" &&
			    k.first != "originalmodel.fill")
				return fail("unknown channel key ssw." + k.first);
		}
		// Looking up a missing key adds an empty string to the local map. That is harmless only
		// because the check of the names is already over.
		std::string state = keys["state"];
		if (!state.empty() && state[0] != '/')
			state = folder + state;
		const std::string &unlock = keys["unlock"];
		// Whether an unlock word was given is passed on separately from its value, so an explicit
		// 0 still counts as given.
		uint64_t word = 0;
		if (!unlock.empty() && !number(unlock, word))
			return fail("a number is needed for ssw.unlock");
		const std::string &fill = keys["originalmodel.fill"];
		c->ssw.reset(new sswregs);
		if (!c->ssw->load(keys["words"], state, !unlock.empty(), (uint32_t)word, keys["originalmodel"], true,
				  fill.empty() ? 0 : fill[0]))
			return fail("ssw.words is malformed");
		return true;
	}

	// Scripted commands of the channel being read: index to command and
	// answer; the busy settings.
	std::map<std::string, std::pair<std::string, std::string>> pending;
	int busy[2] = { 0, 0 };

	// Hands the collected command pairs and busy settings to the camera and clears them for the
	// next channel. Busy settings alone do not create a camera and are dropped without one.
	void flush_camera()
	{
		if (!c || !c->camera) {
			pending.clear();
			busy[0] = busy[1] = 0;
			return;
		}
		for (const auto &p : pending) {
			// An answer whose command never came is ignored.
			if (!p.second.first.empty())
				c->camera->set_answer(p.second.first, p.second.second);
		}
		c->camera->set_busy(busy[0], busy[1]);
		pending.clear();
		busy[0] = busy[1] = 0;
	}

	bool parse(const std::string &text)
	{
		std::istringstream in(text);
		std::string raw;
		while (std::getline(in, raw)) {
			// Counted before blank lines and comments are skipped, so that errors name the real
			// line of the file.
			line++;
			// Accepts files with CRLF line ends.
			if (!raw.empty() && raw.back() == '\r')
				raw.pop_back();
			size_t at = raw.find_first_not_of(" \t");
			// A # starts a comment only as the first visible character of a line; later in the
			// line it is part of the value.
			if (at == std::string::npos || raw[at] == '#')
				continue;
			size_t end = raw.find_first_of(" \t", at);
			const std::string key = raw.substr(at, end == std::string::npos ? std::string::npos : end - at);
			std::string value;
			if (end != std::string::npos) {
				size_t v = raw.find_first_not_of(" \t", end);
				if (v != std::string::npos) {
					value = raw.substr(v);
					// Blanks at the end go, those inside stay: "port  a b " gives the value "a b".
					value.erase(value.find_last_not_of(" \t") + 1);
				}
			}
			// Decoded after trimming, so a value can keep a blank at its edge by writing it as
			// %20.
			value = unescape(value);
			if (key == "board") {
				// The previous channel is completed first. Both flushes work on `c`, and
				// finish_channel clears it, so it has to come last.
				if (!flush_ssw())
					return false;
				flush_camera();
				finish_channel();
				uint64_t n = 0;
				if (!number(value, n) || n < 1 || n > 7)
					return fail("a board is numbered 1 to 7");
				if (boards.count((int)n))
					return fail("board " + value + " given twice");
				b = new board;
				b->number = (int)n;
				// The map owns the board from here; `b` stays valid because the object does not
				// move when the map grows.
				boards[(int)n].reset(b);
				continue;
			}
			if (!b)
				return fail("\"" + key + "\" before the first board");
			if (key == "channel") {
				if (!flush_ssw())
					return false;
				flush_camera();
				finish_channel();
				uint64_t n = 0;
				if (!number(value, n) || n < 1 || n > 8)
					return fail("a channel is numbered 1 to 8");
				if (b->channels.count((int)n))
					return fail("channel " + value + " given twice");
				c = new channel;
				c->board = b->number;
				c->position = (int)n;
				// Runs before any key of the channel is read, so the keys override whatever it
				// sets.
				device_setup(*c);
				// Reads the properties as they stand now, which is enough because board keys can
				// only come before the board's first channel.
				c->cxp = b->properties.find("CXP") != std::string::npos;
				b->channels[(int)n].reset(c);
				continue;
			}
			// Once a channel is open, keys go to it until the next board line. A board key after a
			// channel is therefore reported as a channel key.
			if (!(c ? channel_key(key, value) : board_key(key, value)))
				return false;
		}
		// No further board or channel line closes the last channel, so the end of the text does.
		if (!flush_ssw())
			return false;
		flush_camera();
		finish_channel();
		return true;
	}
};

} // namespace

void clear_boards()
{
	state &s = sim();
	std::unique_lock<std::mutex> l(s.lock);
	for (auto &b : s.boards) {
		for (auto &c : b.second->channels) {
			stop_thread(l, *c.second);
			// A thread that was told to end from its own callback is
			// joined here.
			if (c.second->thread.joinable()) {
				// Moved out and joined without the lock, because the ending thread may need that
				// lock and joining under it could block forever.
				std::thread t = std::move(c.second->thread);
				l.unlock();
				t.join();
				l.lock();
			}
			c.second->started = false;
		}
	}
	// Open handles lose their channels.
	for (handle *h : s.handles) {
		// The handles themselves stay registered. A programming through one now answers
		// PHX_ERROR_NOT_OPEN instead of following a pointer to a destroyed channel, so this must
		// precede the clearing of the boards.
		if (h->chan) {
			h->chan->owner = nullptr;
			h->chan = nullptr;
		}
	}
	s.boards.clear();
	s.loaded = false;
}

bool load_text(const std::string &text, const std::string &folder, const std::string &name)
{
	parser p;
	// Relative paths are built by plain concatenation, so a folder must end in a slash. An empty
	// one stays empty, which leaves them relative to the working directory.
	p.folder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
	p.name = name;
	// Parsing touches only `p`. On failure the current boards stay in place and just the error
	// text changes.
	if (!p.parse(text)) {
		state &s = sim();
		std::lock_guard<std::mutex> g(s.lock);
		s.error = p.error;
		return false;
	}
	// Takes the lock itself, so it has to be called before the guard below.
	clear_boards();
	state &s = sim();
	std::lock_guard<std::mutex> g(s.lock);
	s.boards = std::move(p.boards);
	s.loaded = true;
	s.error.clear();
	return true;
}

bool load_file(const std::string &path)
{
	std::ifstream f(path);
	if (!f) {
		state &s = sim();
		std::lock_guard<std::mutex> g(s.lock);
		s.error = path + ": cannot be read";
		return false;
	}
	std::stringstream text;
	text << f.rdbuf();
	// "sets/a.txt" gives the folder "sets/"; a bare file name gives an empty one.
	const size_t slash = path.find_last_of('/');
	return load_text(text.str(), slash == std::string::npos ? std::string() : path.substr(0, slash + 1), path);
}

} // namespace phxsim
