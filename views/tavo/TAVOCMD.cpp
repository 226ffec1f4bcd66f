/*
 * TAVO_COMMAND construction and destruction: the initial state, the
 * recovery timer, the 263 commands built from the command table with the
 * attributes every model shares, and the four standard trigger modes.
 */
#include "TAVOCMD.h"

#include <initializer_list>
#include <type_traits>

#include "qThread_querycamera.h"
#include "syncTimer.h"
#include "timinginfo.h"

namespace {

/* A command of class T from its table row. */
template <class T> T tavocmd_make(const TAVOCMD_SLOTROW &row)
{
	if constexpr (std::is_default_constructible<T>::value)
		return T(); // the classes that name themselves
	else if constexpr (std::is_same<T, cmd_SDHV>::value)
		return T(row.attribute, row.name);
	else if constexpr (std::is_constructible<T, uint32_t, int, const char *, const char *>::value)
		return T(row.attribute, row.textsize, row.name, row.suffix); // the text classes
	else
		return T(row.attribute, row.name, row.suffix);
}

syncTimer *new_recovertimer()
{
	syncTimer *timer = new syncTimer;
	timer->use_manualreset(1);
	timer->create();
	return timer;
}

} // namespace

/*
 * Every scalar starts at zero (its member initialiser); then the trigger
 * source, port time-out and trigger blanking, the recovery timer, and last
 * the commands in slot order.
 */
TAVO_COMMAND::TAVO_COMMAND()
	: porttimeout(1000), triggerblanking_default(0.0005), synccmd_internal(&SYNCCMD_INTERNAL), triggersource(1),
	  recovertimer(new_recovertimer()), m_releaser{this}
#define TAVOCMD_SLOT_MAKE(member, cls, attribute, name, suffix, size)                                               \
	, member(tavocmd_make<cls>(tavocmd_slottable[TAVOCMD_SLOT_##member]))
	  TAVOCMD_SLOTS(TAVOCMD_SLOT_MAKE)
#undef TAVOCMD_SLOT_MAKE
{
#define TAVOCMD_SLOT_POINT(member, cls, attribute, name, suffix, size) cmdtable[TAVOCMD_SLOT_##member] = &member;
	TAVOCMD_SLOTS(TAVOCMD_SLOT_POINT)
#undef TAVOCMD_SLOT_POINT

	// Values that change in the camera by themselves; settings the camera keeps.
	for (command *c : {(command *)&TMP, (command *)&TMH, (command *)&RAT, (command *)&SCA, (command *)&FRT,
			   (command *)&CSS, (command *)&ECP, (command *)&ECP2, (command *)&WPT})
		c->add_support(COMMAND_SUPPORT_VOLATILE);
	CSW.add_support(COMMAND_SUPPORT_QUERYINIT);
	FAN.add_support(COMMAND_SUPPORT_QUERYINIT);
	// The two-word commands answer with "," behind the name.
	WBL_L.set_fmtcmd("%s,%d");
	WBL_S.set_fmtcmd("%s,%d");
	UNQ_50.set_parametertype("%s,%d,%d,%d,%d%s", 1);

	synccmd_extedge = &SYNCCMD_EXTEDGE;
	synccmd_extlevel = &SYNCCMD_EXTLEVEL;
	synccmd_softedge = &SYNCCMD_SOFTEDGE;
	synccmd_softlevel = &SYNCCMD_SOFTLEVEL;
}

/*
 * The commands go first, last slot to first (they are the last members);
 * then the releaser, declared before them, frees the timer, the timing
 * object, the presets and the readout buffers.
 */
TAVO_COMMAND::~TAVO_COMMAND() = default;

TAVO_COMMAND::releaser::~releaser()
{
	for (command *&c : owner->cmdtable)
		c = nullptr;
	if (owner->recovertimer) {
		owner->recovertimer->destroy();
		delete owner->recovertimer;
		owner->recovertimer = nullptr;
	}
	delete owner->timinginfo;
	owner->timinginfo = nullptr;
	delete[] owner->sha_presets;
	delete[] owner->sva_presets;
	delete[] owner->cds_sum1;
	delete[] owner->cds_sum2;
	delete[] owner->cds_store;
	owner->sha_presets = owner->sva_presets = nullptr;
	owner->cds_sum1 = owner->cds_sum2 = nullptr;
	owner->cds_store = nullptr;
}

int32_t TAVO_COMMAND::k1946_80_variant(const char *model)
{
	if (qThread_querycamera::is_camera_model(model, "K3355-80*"))
		return 3;
	if (qThread_querycamera::is_camera_model(model, "K1946-85"))
		return 2;
	return 1;
}
