// boardprog: lists the FireBird boards whose firmware differs from the
// Phoenix library's, programs the library's firmware into the boards the
// user picks and offers the reboot. Every answer is one line; the exit
// status is 0 on every path. What is flashed is a design index checked
// against the board's designs, and the reboot a fixed command.
#include "boardprog.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "MyPhoenix.h"
#include "cboundary.h"
#include "boardprog_os.h"

std::vector<boardInformation> boardInfo;

namespace {

const char dashes[] = "-------------------------------------------------";
const char stars[] = "********************************************************************";

// Waits by board model, in ticks; any other model waits 11000.
const struct {
	const char *model;
	int wait;
} waits[] = {
	{ "AS-FBD-2XCXP6-2PE8", 8000 },
	{ "AS-FBD-4XCXP6-2PE8", 8000 },
	{ "AS-FBD-4XCXP12-3PE4", 3000 },
	{ nullptr, 0 },
};

// Shows what was printed before a read, on a terminal or a pipe.
void prompt(const char *text)
{
	fputs(text, stdout);
	fflush(stdout);
}

// One answer line into `buffer` (its line end kept when it fits); the rest
// of a longer line is dropped, so each answer is one line. At the end of
// input the buffer is empty and the answer false: no answer is no consent.
// `stored`, when given, receives the count of bytes kept: a NUL byte typed
// in the answer shows as a count past the text's length.
bool read_answer(char *buffer, int size, int *stored = nullptr)
{
	fflush(stdout);
	int n = 0;
	int c = EOF;
	while ((c = getchar()) != EOF) {
		if (n < size - 1)
			buffer[n++] = (char)c;
		if (c == '\n')
			break;
	}
	buffer[n] = 0;
	if (stored)
		*stored = n;
	return n > 0 || c != EOF;
}

// The decimal number an answer begins with, as atoi reads it but held at the
// int range instead of wrapping: a long digit run is a number beyond every
// list, never a small one.
int number_of(const char *answer)
{
	errno = 0;
	long v = strtol(answer, nullptr, 10);
	if (v > INT_MAX)
		v = INT_MAX;
	if (v < INT_MIN)
		v = INT_MIN;
	return (int)v;
}

bool is_yes(const char *answer)
{
	return answer[0] == 'y' || answer[0] == 'Y';
}

// The answer to a question whose shown default is yes ("(Y*/n)"): the
// empty line takes the default, y or yes says yes, n or no says no (in
// either case), with the line end only after it. Anything else, a NUL byte
// or a stray blank among it, answers nothing and the question is asked
// again; the end of input is no answer at all.
enum class reply { yes, no, none };

reply ask_default_yes(const char *question, char *buffer, int size)
{
	for (;;) {
		prompt(question);
		int stored = 0;
		if (!read_answer(buffer, size, &stored))
			return reply::none;
		int length = (int)strlen(buffer);
		if (length != stored)
			continue;
		while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
			length--;
		const std::string word(buffer, (size_t)length);
		if (word.empty() || word == "y" || word == "Y" || strcasecmp(word.c_str(), "yes") == 0)
			return reply::yes;
		if (word == "n" || word == "N" || strcasecmp(word.c_str(), "no") == 0)
			return reply::no;
	}
}

// A board-number answer that gives up: empty, 'q', 'Q', the line end only,
// or a negative value.
bool gives_up(const char *answer)
{
	return answer[0] == 0 || answer[0] == 'q' || answer[0] == 'Q' || answer[0] == '\n' || answer[0] == '\r' ||
	       number_of(answer) < 0;
}

// The design index of the command line: decimal only. `value` is what it
// says, for the message.
bool parse_design(const char *text, int &value)
{
	errno = 0;
	char *end = nullptr;
	long v = strtol(text, &end, 10);
	if (v > INT_MAX)
		v = INT_MAX;
	if (v < INT_MIN)
		v = INT_MIN;
	value = (int)v;
	return end != text && *end == 0 && errno == 0;
}

int wait_of(const char *model)
{
	for (int i = 0; waits[i].model; i++) {
		if (strcmp(model, waits[i].model) == 0)
			return waits[i].wait;
	}
	puts("Not verified board!");
	return 11000;
}

} // namespace

int interpretate_options(int argc, char *argv[])
{
	if (argc < 2 || !argv[1])
		return 0;
	const char *a = argv[1];
	if (strncmp(a, "--autorun", strlen("--autorun")) == 0)
		return 1;
	if (strncmp(a, "--design", strlen("--design")) == 0)
		return 2;
	if (strncmp(a, "--help", strlen("--help")) == 0 || strncmp(a, "-h", strlen("-h")) == 0)
		return 3;
	return -1;
}

void show_help(int mode)
{
	if (mode < 0)
		printf("Invalid Option!\n");
	puts("Usage : ");
	puts("\t$./boardprog\t: Updating inserted FireBird");
	puts("\t\t -h, --help: display this help message");
}

int get_boardinfo(int mode)
{
	int count = 0;
	for (int index = 0;; index++) {
		MyPhoenix *phx = MyPhoenix::from_index(index, 0);
		if (!phx)
			break;
		boardInformation b;
		memset(&b, 0, sizeof(b));
		b.index = index;
		snprintf(b.model, sizeof(b.model), "%s", phx->boardmodel());
		snprintf(b.design, sizeof(b.design), "%s", phx->boarddesign() ? phx->boarddesign() : "");
		snprintf(b.fwrev, sizeof(b.fwrev), "%s", phx->boardhwrev());
		snprintf(b.librev, sizeof(b.librev), "%s", phx->libfwrev());
		b.reqUpdate = phx->is_firmware_update_required() && phx->is_camera_coaxpress() ? 0 : -1;
		if (mode == 1 && b.reqUpdate != 0)
			continue;
		boardInfo.push_back(b);
		count++;
	}
	return count;
}

void show_boardinfo()
{
	puts("| # | Board Model Name\t\t| Board Design (Firmware Rev.)\t| Overwrite Rev.\t| Update Status\t\t|");
	for (size_t i = 0; i < boardInfo.size(); i++) {
		const boardInformation &b = boardInfo[i];
		printf("| %1d | %s\t| %s (%s)\t| %s\t\t|", (int)i, b.model, b.design, b.fwrev, b.librev);
		puts(b.reqUpdate == 0 ? " Update Required\t|" : b.reqUpdate == 1 ? " Reboot Required\t|" : " Not Required\t\t|");
	}
	puts("");
}

namespace {

int run_boardprog(int argc, char *argv[])
{
	puts(dashes);
	puts("   FireBird Firmware Update Tool v24.2.6764");
	puts(dashes);
	puts("");

	const int mode = interpretate_options(argc, argv);
	if (mode == -1 || mode == 3) {
		show_help(mode);
		fflush(stdout);
		return 0;
	}

	MyPhoenix::initialize();
	const int count = get_boardinfo(mode);
	if (count == 0)
		puts("Not found ASL board!");
	else
		show_boardinfo();

	char answer[256];
	int position = -1;
	bool all = false;
	bool proceed = true;
	if (count == 1) {
		position = 0;
	} else if (count > 1 && mode == 2) {
		prompt("Select Board Number > ");
		read_answer(answer, sizeof(answer));
		if (gives_up(answer)) {
			puts("Not update anymore.");
			proceed = false;
		} else {
			position = number_of(answer);
		}
	} else if (count > 1) {
		printf("Found %d boards.\n", count);
		prompt("Update **ALL** boards?(y/N*) > ");
		read_answer(answer, sizeof(answer));
		if (is_yes(answer)) {
			puts("\n** Update ALL boards at the same time **");
			all = true;
			position = 0;
		} else {
			puts("\n** Update Selected Board **");
			prompt("Select Board Number > ");
			read_answer(answer, sizeof(answer));
			if (gives_up(answer)) {
				puts("Not update anymore.");
				proceed = false;
			} else if (number_of(answer) >= count || strlen(answer) > 2) {
				puts("Invalid Board Number!!");
				proceed = false;
			} else {
				position = number_of(answer);
			}
		}
	}

	bool latest = false;
	while (proceed && position >= 0 && position < count) {
		boardInformation &b = boardInfo[(size_t)position];
		MyPhoenix *phx = MyPhoenix::from_index(b.index, 0);
		printf("Target board is : %s\n", b.model);
		const int wait = wait_of(b.model);

		int design = -1;
		if (mode == 2) {
			const int designs = phx->get_numberof_fwdesign();
			if (argc > 2) {
				int value = 0;
				if (!parse_design(argv[2], value) || value < 0 || value >= designs) {
					printf("Invalid Design Number : %d\n", value);
					break;
				}
				design = value;
			} else {
				puts("Select Firmware Design");
				for (int i = 0; i < designs; i++)
					printf("[%0d]\t%s\n", i + 1, phx->get_fwdesign(i) ? phx->get_fwdesign(i) : "");
				char line[64];
				snprintf(line, sizeof(line), "Input Number (1 - %d) > ", designs);
				prompt(line);
				if (!read_answer(answer, sizeof(answer))) {
					puts("Not update anymore.");
					break;
				}
				const int typed = number_of(answer);
				if (typed < 1 || typed > designs) {
					printf("Invalid Design Number : %d\n", typed);
					break;
				}
				design = typed - 1;
			}
		}

		const reply update = all ? reply::yes : ask_default_yes("Update Right Now? (Y*/n) > ", answer, sizeof(answer));
		if (update == reply::none) {
			puts("Not update anymore.");
			break;
		}
		if (update == reply::no) {
			puts("\nDon't update this board.");
		} else {
			puts("");
			puts(stars);
			puts("** This can take many minutes.                                    **");
			puts("** DO NOT POWER DOWN THE COMPUTER until programming has finished. **");
			puts(stars);
			fflush(stdout);
			latest = phx->update_board(design, wait);
			puts("");
			if (latest) {
				b.reqUpdate = 1;
				puts("Firmware has been updated!");
			} else {
				puts("Failed to update!\nTry to re-update this board.");
			}
		}

		if (count >= 2 && !all) {
			prompt("Update other boards? (y/N*) > ");
			read_answer(answer, sizeof(answer));
			if (!is_yes(answer))
				break;
			show_boardinfo();
			prompt("Select Board Number > ");
			read_answer(answer, sizeof(answer));
			if (gives_up(answer)) {
				puts("Not update anymore.");
				break;
			}
			position = number_of(answer);
		} else {
			position++;
		}
	}

	if (latest) {
		puts("\nNeed Reboot your computer.");
		char reboot[8];
		if (ask_default_yes("Right now? (Y*/n) > ", reboot, sizeof(reboot)) != reply::yes) {
			puts("Required to Restart your computer!");
		} else {
			puts("Rebooting Automatically...... ");
			fflush(stdout);
			static const char *const command[] = { "shutdown", "-r", "now", nullptr };
			boardprog_reboot(command);
		}
	}

	prompt("Input Any Key to Exit....");
	read_answer(answer, sizeof(answer));
	// Programming cannot be interrupted: the tool ends after it.
	MyPhoenix::join_threads();
	return 0;
}

} // namespace

int main(int argc, char *argv[])
{
	return cboundary_call<int>("boardprog", 1, 1, [&] { return run_boardprog(argc, argv); });
}
