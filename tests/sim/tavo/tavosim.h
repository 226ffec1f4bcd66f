// A simulated camera of the TAVO line behind any serial transport: text in,
// the reply's pieces or a line fault out. It keeps one value text per
// command ("SHT" "1055", "CAI T" "K4199-95-12HR") and answers the forms of
// the command set: "?MNE" with "MNE value", "%MNE" with "MNE <range>",
// "MNE ?" with "MNE ? <range>", and a set with its echo ("MNE value" for a
// three-letter mnemonic, "MNE L,value" for a longer one). A model file
// (cameras/*.model) says which commands the model has, their values and
// ranges; scripts replace the answers to a text for a number of times
// (faults, errors, pieces), fixed answers for good, and a transcript keeps
// every text received with the camera's answer to it.
#pragma once

#include <stdint.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "serialcam.h"

class tavosim : public serialcam
{
public:
	// One text the camera received.
	struct line {
		std::string text;	// without the carriage return and port suffix
		std::string port;	// the port suffix ("", "/1", "/2")
		int baud;
		uint64_t tick;
		std::string reply;	// what the camera answered, without the carriage
					// return ("" when it kept silent or the line failed)
	};

	tavosim();

	// Reads a model file; "" when it loaded, else why not.
	std::string load(const std::string &path);
	// The same from a text (lines of the model file format).
	std::string load_text(const std::string &text);

	// Model file lines (also callable one by one):
	//   model <text>            "?CAI T" answer
	//   version <text>          "?VER" answer
	//   baud <rate>             the only rate the camera answers at (0 any)
	//   ports <n>               a two-port camera: texts end in "/1" or "/2"
	//   value <MNE> <text>      a command and its value ("value AMD N",
	//                           "value CAI T K4199-95-12HR", "value CAN" for
	//                           a command without value)
	//   readonly <MNE>          sets of it answer "E1"
	//   range <MNE> <text>      the range text both range forms answer
	//   bank <n> <MNE>=<v> ...  "WBL L" n also sets these commands
	//   script <text>=<r>|<r>   the next answers to exactly <text>
	//   answer <text>=<r>       every answer to exactly <text> (an error the
	//                           camera gives in place of a value: "answer
	//                           ?CAI O=E5" for a camera without option text)
	//   process <Q> <MNE> <letters> [<n>]
	//                           a status letter command over polls: once
	//                           the camera accepts a text of <MNE> ("BGS",
	//                           "BGP 2"), each "?<Q>" answers the next of
	//                           <letters> (F done, O finished, S sampling,
	//                           P loading, D storing, B busy, A cancelled,
	//                           E error), the last one staying; at 'E' the
	//                           error command (<Q> with its 'Q' made 'E':
	//                           BGE, SHE) holds <n>; <MNE> with the letter
	//                           A ("BGS A") cancels: <Q> reads A
	// A script answer is a reply text or one of: !silent, !fault:<hex>,
	// !nocr:<text>, !pieces:<a>^<b>^..., !long:<n>.
	std::string add_line(const std::string &line);

	void set_value(const std::string &mnemonic, const std::string &value);
	std::string get_value(const std::string &mnemonic) const;
	bool has(const std::string &mnemonic) const;
	void add_script(const std::string &text, const std::string &answers);
	// The same as the "answer" line; scripts come first.
	void add_answer(const std::string &text, const std::string &answer);
	// The same as the "process" line.
	void add_process(const std::string &status, const std::string &trigger, const std::string &letters,
			 const std::string &errornumber = std::string());
	// The tick source of the transcript (default: the machine's milliseconds).
	void set_tickcount(std::function<uint64_t()> tick) { m_tick = tick; }

	// Also appends each text received to this file ("<baud> <text><port>").
	void set_logfile(const std::string &path) { m_logfile = path; }
	void set_memorylog(bool on) override;
	std::vector<line> transcript() const;
	// The texts received, with their port suffixes.
	std::vector<std::string> texts() const;
	void clear_transcript();

	std::string answer(const std::string &command) override;
	serialreply respond(const std::string &command) override;
	void set_baud(int baud) override;
	void set_ccline(int, int) override {}
	void pulse() override {}

private:
	serialreply scripted(const std::string &text, const std::string &port, bool &found);
	std::string reply_to(const std::string &text);
	// The longest command a set text begins with; "" when none.
	std::string set_key(const std::string &text) const;
	// A status process the accepted set of `key` starts; letters a poll of
	// `status` takes.
	void start_process(const std::string &key, const std::string &value = std::string());
	bool poll_process(const std::string &status);

	struct process {
		std::string status, letters, errornumber;
	};
	std::map<std::string, process> m_processes;	// by the starting command
	std::map<std::string, process> m_running;	// by the status command, letters still to show

	mutable std::mutex m_lock;
	std::map<std::string, std::string> m_values;
	std::map<std::string, std::string> m_ranges;
	std::map<std::string, bool> m_readonly;
	std::map<int, std::vector<std::pair<std::string, std::string>>> m_banks;
	std::map<std::string, std::deque<std::string>> m_scripts;
	std::map<std::string, std::string> m_answers;
	std::vector<line> m_transcript;
	bool m_memorylog = true;
	std::function<uint64_t()> m_tick;
	std::string m_logfile;
	int m_answerbaud;
	int m_baud;
	int m_ports;
};
