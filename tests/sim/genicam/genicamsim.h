/*
 * The simulated GenICam camera: a feature tree answering the three feature
 * operations of a grabber's GenICam node (attribute, get, set) by name, as a
 * camera behind an interface engine does. A grabber installs it through
 * grabimpl::install_genicamnode and then owns it.
 *
 * What it models:
 *   - features of the six interface types with their access modes (0 not
 *     implemented .. 4 read-write), integer and float ranges with increment
 *     and unit, enumeration entries with display texts (the entry list the
 *     attribute hands out stays owned by the simulator);
 *   - features kept per entry of a selector feature (the trigger features
 *     per "TriggerSelector" entry);
 *   - commands: "PlrSetDefault" puts every value back to its description,
 *     and a command may start a status sequence on an enumeration (read k
 *     times as one entry, then settle on another: "SamplingAndMaking" then
 *     "Off" or "Error"; "Aborting" then "Aborted");
 *   - a camera memory window that a data feature reads and writes at the
 *     address held by an address feature ("DirectRegisterAccessData" at
 *     "DirectRegisterAccessAddress"), the same memory the grabber's block
 *     transfers (gige_readmemory) reach;
 *   - refusals by node code, per feature and operation, for a number of
 *     calls, optionally after a number that pass: 0x80000001 not
 *     supported, 0x80000004 not writable, 0x80000005 not readable, any
 *     other code a plain refusal;
 *   - held answers: a read of a feature that answers a given text only
 *     once the host has executed a given command (an answer on its way
 *     while the host goes on), so a test can place another thread's
 *     commands at that point;
 *   - a traffic log, one line per operation ("attr Name", "get Name",
 *     "set Name value", "exec Name").
 *
 * Description text (genicamsim_load.cpp), one statement per line, '#'
 * starts a comment, tokens separated by blanks, %XX in a token is the byte
 * XX (so "%20" is a blank):
 *
 *   <type> <name> [key=value ...]      a feature; type is integer, boolean,
 *                                      command, float, string, enumeration
 *       access=N        access mode (default 4; commands 2)
 *       value=V         value (enumeration: an entry name; boolean 0/1)
 *       value@E=V       value while the feature's selector reads entry E
 *       min= max= inc=  range (integer and float)
 *       unit=U          unit text
 *       entries=A:Da,B  enumeration entries with optional display texts
 *       selector=S      values kept per entry of the enumeration S
 *       memory=A        integer read from / written to the memory window at
 *                       the value of feature A (4 bytes, little-endian)
 *       form=F          form an enumeration get answers (0 default, 1 value
 *                       only, 2 name only)
 *       attr2=N         second attribute word
 *   effect <command> <feature> <sequence>
 *                                      executing the command starts the
 *                                      sequence on the feature:
 *                                      "Text*k,...,Last" reads Text k times,
 *                                      ..., then stays at Last
 *   memory base=B size=S               the camera memory window
 */
#pragma once

#include <stdint.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gicrecords.h"
#include "grabimpl.h"

// Operations of the node, numbered as the grabber numbers them.
enum { GICOP_ATTR = 2, GICOP_GET = 3, GICOP_SET = 4 };

class genicamsim : public grabgenicamnode
{
public:
	// Node codes.
	static constexpr int32_t NOTSUPPORTED = (int32_t)0x80000001;
	static constexpr int32_t BADVALUE = (int32_t)0x80000002;
	static constexpr int32_t OUTOFRANGE = (int32_t)0x80000003;
	static constexpr int32_t NOTWRITABLE = (int32_t)0x80000004;
	static constexpr int32_t NOTREADABLE = (int32_t)0x80000005;
	static constexpr int32_t BADADDRESS = (int32_t)0x80000841;

	genicamsim();
	~genicamsim() override;
	genicamsim(const genicamsim &) = delete;
	genicamsim &operator=(const genicamsim &) = delete;

	// A description file or text (see above); false with the reason.
	bool load(const std::string &path, std::string *error = nullptr);
	bool load_text(const std::string &text, std::string *error = nullptr);

	// The node.
	int get_attribute(GICAttrHdr *hdr) override;
	int get_value(GICParamHdr *hdr) override;
	int set_value(GICParamHdr *hdr) override;

	// Camera memory: 1, or BADADDRESS outside the window.
	int read_memory(uint64_t address, void *data, int bytes);
	int write_memory(uint64_t address, const void *data, int bytes);

	// Changes for a test (names must exist unless said otherwise).
	// `times` calls of the operation on the feature are refused with
	// `code` (-1: every call), after `after` calls that pass.
	void refuse(const std::string &name, int op, int32_t code, int times = -1, int after = 0);
	void set_access(const std::string &name, int access);
	void set_range(const std::string &name, double min, double max, double inc);
	void set_unit(const std::string &name, const std::string &unit);
	void set_form(const std::string &name, int form);
	// Entries "Name" or "Name:Display".
	void set_entries(const std::string &name, const std::vector<std::string> &entries);
	// The value as text (numbers in decimal), under the selector entry when
	// given; the description value too, so "PlrSetDefault" keeps it.
	void set_value_text(const std::string &name, const std::string &value, const std::string &entry = "");
	std::string value_text(const std::string &name, const std::string &entry = "");
	void set_sequence(const std::string &feature, const std::string &sequence);
	void set_effect(const std::string &command, const std::string &feature, const std::string &sequence);
	void remove(const std::string &name);
	bool has(const std::string &name);
	// Statements of the description language added to the tree.
	bool apply(const std::string &text, std::string *error = nullptr);

	// The next read of `name` answers `text` (an entry or string; the
	// feature's value and status sequence are left as they are), but only
	// once `command` has been executed after this call, or `limit_ms`
	// later at the latest. Holds of one feature take its reads in the
	// order they were set.
	void hold_answer(const std::string &name, const std::string &text, const std::string &command,
			 int limit_ms = 60000);
	// Waits until `n` reads have been held since the camera was made (the
	// read is waiting for its command, or has answered), at most `ms`.
	bool wait_held(int n, int ms = 60000);

	std::vector<std::string> traffic();
	void clear_traffic();
	// Lines of the traffic log that begin with `prefix`.
	int count(const std::string &prefix);
	// Waits until `n` lines begin with `prefix`, at most `ms`.
	bool wait_count(const std::string &prefix, int n, int ms = 60000);

private:
	struct value {
		int64_t i = 0;
		double f = 0;
		std::string s;
	};
	struct entry {
		std::string name, display;
	};
	struct step {
		std::string text;
		int reads; // -1: the value it settles on
	};
	struct feature {
		std::string name;
		int32_t type = 0;
		int32_t access = 4;
		int32_t attribute2 = 0;
		double min = 0, max = 0, inc = 0;
		bool ranged = false;
		std::string unit;
		std::string selector;
		std::string memory;
		int form = 0;
		value initial;
		std::map<std::string, value> initial_per;
		value current;
		std::map<std::string, value> current_per;
		std::vector<entry> entries;
		std::vector<GICEnumEntry> table;
		GICEnumEntryList list = { nullptr, 0 };
		std::deque<step> sequence;
	};
	struct refusal {
		int32_t code;
		int times;
		int after;
	};
	struct hold {
		std::string text, command;
		uint64_t executed; // executions of the command when it was set
		int limit_ms;
	};

	feature *find(const std::string &name);
	feature &must(const std::string &name);
	value &slot(feature &f);
	int read(feature &f, value &out);
	int write(feature &f, const value &in);
	int execute(feature &f);
	int refused(const std::string &name, int op);
	void rebuild_table(feature &f);
	void reset_values();
	void note(const std::string &line);
	bool parse_line(const std::string &line, std::string *error);
	bool parse_value(feature &f, const std::string &text, value &out);
	static std::string format(const feature &f, const value &v);

	int count_locked(const std::string &prefix);

	std::mutex m_lock;
	// Traffic, executions and held reads change: the waits look again.
	std::condition_variable m_changed;
	std::map<std::string, feature> m_features;
	std::map<std::string, std::vector<std::pair<std::string, std::string>>> m_effects;
	std::map<std::pair<std::string, int>, refusal> m_refusals;
	std::map<std::string, std::deque<hold>> m_holds;
	std::map<std::string, uint64_t> m_executions;
	int m_held = 0;
	std::vector<std::string> m_traffic;
	uint64_t m_memorybase;
	std::vector<uint8_t> m_memory;
};
