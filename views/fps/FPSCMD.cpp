/*
 * FPS_COMMAND: builds the command objects from the command table, frees
 * them, finds them by mnemonic and gives the time-out of one exchange.
 */
#include "FPSCMD.h"

#include <limits.h>
#include <string.h>

#include <new>

#include "fpstext.h"

namespace {

fpscommand *make_command(const FPSCOMMANDROW &row)
{
	switch (row.cmdtype) {
	case CMDTYPE_CHAR:
		return new (std::nothrow) fcmd_char(row.flags, row.mnemonic, "");
	case CMDTYPE_LONG:
		return new (std::nothrow) fcmd_long(row.flags, row.mnemonic, "");
	case CMDTYPE_REAL:
		return new (std::nothrow) fcmd_real(row.flags, row.mnemonic, "");
	case CMDTYPE_FDHV:
		// The four-value class carries its refresh groups itself.
		return new (std::nothrow) fcmd_FDHV(row.mnemonic);
	default:
		return nullptr;
	}
}

} // namespace

FPS_COMMAND::FPS_COMMAND() : command(), extra_time(0)
{
	for (const FPSCOMMANDROW *row = fpscommand_table; row->mnemonic; ++row) {
		if (row->member < 0 || row->member >= FPSCMD_COUNT)
			continue;
		command[row->member] = make_command(*row);
		// Out of memory: the set is freed again; is_valid tells the owner.
		if (!command[row->member]) {
			release();
			return;
		}
	}
}

FPS_COMMAND::~FPS_COMMAND()
{
	release();
}

void FPS_COMMAND::release()
{
	for (fpscommand *&c : command) {
		delete c;
		c = nullptr;
	}
	extra_time = 0;
}

int FPS_COMMAND::is_valid() const
{
	for (const fpscommand *c : command)
		if (!c)
			return 0;
	return 1;
}

int FPS_COMMAND::get_timeout(const fpscommand *cmd) const
{
	int extra = cmd ? cmd->get_timeout() : 0;
	double ms = ((extra + extra_time) / 100 + 5) * 1000;
	// A time-out beyond the int range is held at its bound rather than
	// converted out of range.
	if (!(ms > (double)INT_MIN && ms < (double)INT_MAX))
		return ms > 0 ? INT_MAX : INT_MIN;
	return (int)ms;
}

fpscommand *FPS_COMMAND::find(const char *mnemonic) const
{
	if (!mnemonic)
		return nullptr;
	for (fpscommand *c : command) {
		if (c && c->mnemonic_length == (int)strlen(mnemonic) && fps_sameprefix(c->mnemonic, mnemonic, c->mnemonic_length))
			return c;
	}
	return nullptr;
}
