/*
 * The common steps of the FPS model factories: construct the object of the
 * factory's class, write its records and binning entries, reshape the
 * constructor classes' records, set the CC lines, masks, options and class
 * settings, declare the commands and the camera type, all from the model
 * tables. A half-built object is released on every failing path.
 */
#include "fpsfactories.h"

#include <string.h>

#include <memory>
#include <new>

#include "fpsfactories_tables.h"

int fps_models_name(const FPSMODELS &models, int code)
{
	switch (models.rule) {
	case FPSMODELS_LIST:
		for (int32_t c : models.codes) {
			if (c == 0)
				break;
			if (c == code)
				return 1;
		}
		return 0;
	case FPSMODELS_ABOVE:
		return code > models.codes[0];
	default:
		return 0;
	}
}

namespace {

bool is_factory(const char *row, const char *factory)
{
	return row && strcmp(row, factory) == 0;
}

/* 1 when a row of the factory in this table names the code. */
template <typename Row>
bool is_named(const Row *table, const char *factory, int model)
{
	for (const Row *r = table; r->factory; ++r)
		if (is_factory(r->factory, factory) && fps_models_name(r->models, model))
			return true;
	return false;
}

/*
 * Calls f for the rows of the factory that hold for the model: the rows
 * naming it when there are any, else the rows for any model. With
 * `overlay`, the rows for any model come first and the naming rows after
 * them. Stops at the first row f refuses; false then.
 */
template <typename Row, typename F>
bool for_rows(const Row *table, const char *factory, int model, bool overlay, F f)
{
	const bool named = is_named(table, factory, model);
	if (!named || overlay) {
		for (const Row *r = table; r->factory; ++r)
			if (is_factory(r->factory, factory) && r->models.rule == FPSMODELS_ANY && !f(*r))
				return false;
	}
	if (named) {
		for (const Row *r = table; r->factory; ++r)
			if (is_factory(r->factory, factory) && fps_models_name(r->models, model) && !f(*r))
				return false;
	}
	return true;
}

bool is_sensormodeclass(int klass)
{
	switch (klass) {
	case FPSCLASS_SENSORMODEBASE:
	case FPSCLASS_K91016DK_44_SUBARRAY:
	case FPSCLASS_FLEXIBLEAREA:
	case FPSCLASS_VERTTAP:
	case FPSCLASS_VERTTAP_K82193DK_81:
	case FPSCLASS_K61439D_40:
		return true;
	default:
		return false;
	}
}

/* The record slot of a table mode in a class, -1 for none. */
int record_slot(int klass, int mode)
{
	switch (klass) {
	case FPSCLASS_STANDARD:
	case FPSCLASS_K22374D_70:
		switch (mode) {
		case FPSMODE_BIN1:
		case FPSMODE_FINE:
			return 0;
		case FPSMODE_BIN2:
			return 1;
		case FPSMODE_BIN4:
			return 2;
		default:
			return -1;
		}
	case FPSCLASS_K24579CK:
	case FPSCLASS_K72585D:
		switch (mode) {
		case FPSMODE_FINE:
			return 0;
		case FPSMODE_FAST:
			return 1;
		case FPSMODE_PARTIAL:
			return 2;
		case FPSMODE_PANORAMIC:
			return 3;
		default:
			return -1;
		}
	case FPSCLASS_K25495D_40:
		switch (mode) {
		case FPSMODE_FINE:
			return 0;
		case FPSMODE_FAST:
			return 1;
		case FPSMODE_PANORAMIC:
			return 2;
		default:
			return -1;
		}
	default:
		if (!is_sensormodeclass(klass))
			return -1;
		switch (mode) {
		case FPSMODE_FINE:
			return FPSSLOT_FINE;
		case FPSMODE_FAST:
			return FPSSLOT_FAST;
		case FPSMODE_PANORAMIC:
			return FPSSLOT_PANORAMIC;
		case FPSMODE_PARTIAL:
			return FPSSLOT_PARTIAL;
		default:
			return -1;
		}
	}
}

fpssensorinfo *construct(const FPSOBJECTROW &row, const fpsfactory_args &args)
{
	const int word = row.word == FPSARG ? args.option : row.word;
	const int type = row.cameratype == FPSARG ? args.cameratype : row.cameratype;
	switch (row.klass) {
	case FPSCLASS_STANDARD:
		return new (std::nothrow) fpssensorinfo_standard();
	case FPSCLASS_K22374D_70:
		return new (std::nothrow) fpssensorinfo_K22374D_70();
	case FPSCLASS_K24579CK:
		return new (std::nothrow) fpssensorinfo_K24579CK(word);
	case FPSCLASS_K72585D:
		return new (std::nothrow) fpssensorinfo_K72585D(type, word);
	case FPSCLASS_K25495D_40:
		return new (std::nothrow) fpssensorinfo_K25495D_40(word);
	case FPSCLASS_SENSORMODEBASE:
		return new (std::nothrow) fpssensorinfo_sensormodebase();
	case FPSCLASS_K91016DK_44_SUBARRAY:
		return new (std::nothrow) fpssensorinfo_K91016DK_44_SUBARRAY();
	case FPSCLASS_FLEXIBLEAREA:
		return new (std::nothrow) fpssensorinfo_flexiblearea();
	case FPSCLASS_VERTTAP:
		return new (std::nothrow) fpssensorinfo_verttap();
	case FPSCLASS_VERTTAP_K82193DK_81:
		return new (std::nothrow) fpssensorinfo_verttap_K82193DK_81();
	case FPSCLASS_K61439D_40:
		return new (std::nothrow) fpssensorinfo_K61439D_40();
	default:
		return nullptr;
	}
}

/* The record of a table row. */
OUTPUTDATAINFO make_record(const FPSRECORDROW &row)
{
	OUTPUTDATAINFO r = fps_outputdatainfo(row.data);
	r.fixedgain = row.fixedgain;
	r.vstart_offset = row.vstart_offset;
	return r;
}

bool write_records(fpssensorinfo &object, const FPSOBJECTROW &o, const char *factory, int model)
{
	fpssensorinfo_flexiblearea *flexible = dynamic_cast<fpssensorinfo_flexiblearea *>(&object);
	const FPSRECORDROW *emulated = nullptr;
	bool written = for_rows(fpsfactory_records, factory, model, true, [&](const FPSRECORDROW &row) {
		if (row.mode == FPSMODE_EMULATED) {
			if (!flexible)
				return false;
			emulated = &row;
			return true;
		}
		OUTPUTDATAINFO *slot = object.record(record_slot(o.klass, row.mode));
		if (!slot)
			return false;
		if (o.reshape == FPSRESHAPE_RESETPARTIAL && row.mode == FPSMODE_PARTIAL) {
			fpssensorinfo_K24579CK *k = dynamic_cast<fpssensorinfo_K24579CK *>(&object);
			if (!k)
				return false;
			k->reset_partial_param(make_record(row));
		} else {
			*slot = make_record(row);
		}
		return true;
	});
	if (!written)
		return false;
	written = for_rows(fpsfactory_bininfo, factory, model, false, [&](const FPSBININFOROW &row) {
		OUTPUTDATAINFO *slot = object.record(record_slot(o.klass, row.mode));
		const int entry = fpsbininfo_entry(row.code);
		if (!slot || entry < 0)
			return false;
		slot->bininfo[entry] = FPSBININFO{row.framerate_min, row.framerate_max, row.linetime_read,
						  row.linetime_skip, row.frametime_const, row.fixedgain};
		return true;
	});
	if (!written)
		return false;
	if (emulated) {
		OUTPUTDATAINFO r = make_record(*emulated);
		flexible->set_emu_panoramicmode_param(&r, emulated->startv, 1);
	}
	return true;
}

bool reshape(fpssensorinfo &object, const FPSOBJECTROW &o, const fpsfactory_args &args)
{
	fpssensorinfo_K72585D *k = dynamic_cast<fpssensorinfo_K72585D *>(&object);
	switch (o.reshape) {
	case FPSRESHAPE_RESIZEPARTIAL:
		return k && k->resize_partial_mode(args.height, args.rate);
	case FPSRESHAPE_K61439D_40R:
		if (!k)
			return false;
		k->resize_partial_mode_K61439D_40R();
		return true;
	default:
		return true;
	}
}

bool declare(fpssensorinfo &object, const FPSCOMMANDDECLROW &row)
{
	fpscommand *c = object.fpscmd.find(row.mnemonic);
	if (!c)
		return false;
	// The panoramic band's position exists only where the panoramic mode is offered.
	if (!strcmp(row.mnemonic, "SVO") && dynamic_cast<fpssensorinfo_sensormodebase *>(&object) &&
	    !(object.support_sensormode & FPS_BASESENSORMODE_PANORAMIC))
		return true;
	const FPSDECL &d = row.decl;
	switch (d.kind) {
	case FPSDECL_LETTERS: {
		fcmd_char *letters = dynamic_cast<fcmd_char *>(c);
		if (!letters)
			return false;
		letters->support(d.letters);
		return true;
	}
	case FPSDECL_LIST: {
		fcmd_long *values = dynamic_cast<fcmd_long *>(c);
		if (!values)
			return false;
		// The values go through an ascending list of their own (released
		// with it on every path), whose smallest value becomes the default.
		array_long list;
		for (int i = 0; i < d.count && i < 5; ++i) {
			const int v = (int)d.n[i];
			if (!list.contains(v) && !list.append(v))
				return false;
		}
		return values->support_modearray(list) != 0;
	}
	case FPSDECL_RANGE: {
		fcmd_long *range = dynamic_cast<fcmd_long *>(c);
		if (!range)
			return false;
		range->support_range((int)d.n[0], (int)d.n[1], (int)d.n[2], (int)d.n[3]);
		return true;
	}
	case FPSDECL_REALRANGE: {
		fcmd_real *range = dynamic_cast<fcmd_real *>(c);
		if (!range)
			return false;
		range->support_range(d.n[0], d.n[1], d.n[2]);
		return true;
	}
	case FPSDECL_PART: {
		fcmd_FDHV *parts = dynamic_cast<fcmd_FDHV *>(c);
		if (!parts)
			return false;
		parts->support_range((int)d.n[0], (int)d.n[1], (int)d.n[2], (int)d.n[3], (int)d.n[4]);
		return true;
	}
	case FPSDECL_TIMEOUT:
		c->set_timeout((int)d.n[0]);
		return true;
	case FPSDECL_FLAGS:
		c->support_flags = (uint32_t)d.n[0] & 0xff;
		return true;
	default:
		return false;
	}
}

} // namespace

fpssensorinfo *fpsfactory_build(const char *factory, const fpsfactory_args &args)
{
	if (!factory)
		return nullptr;
	const FPSOBJECTROW *o = nullptr;
	for_rows(fpsfactory_objects, factory, args.model, false, [&](const FPSOBJECTROW &row) {
		o = &row;
		return false;
	});
	// No object row for this code: the family has no record of the model.
	if (!o)
		return nullptr;

	std::unique_ptr<fpssensorinfo> object(construct(*o, args));
	if (!object || !object->is_valid())
		return nullptr;
	if (!write_records(*object, *o, factory, args.model) || !reshape(*object, *o, args))
		return nullptr;

	if (o->cctype[0] != FPSCTOR) {
		for (int i = 0; i < 4; ++i) {
			object->ccinfo->cctype[i] = o->cctype[i];
			object->ccinfo->ccvalue[i] = o->ccvalue[i];
		}
	}
	if (o->port != FPSCTOR)
		object->have_exttrigger_port = o->port;

	if (is_sensormodeclass(o->klass))
		object->set_support_sensormode(o->modes_rule == FPSMODES_OPTION ? (args.option & o->modes) : o->modes);
	object->set_support_camerasubarray(o->subarray);
	object->set_support_independentbin_sensormode(o->independent);
	object->sensorinfo_options |= o->options;
	if (fpssensorinfo_flexiblearea *flexible = dynamic_cast<fpssensorinfo_flexiblearea *>(object.get()))
		flexible->binsum_bitdepth = o->binsum_bitdepth;
	if (fpssensorinfo_verttap_K82193DK_81 *k = dynamic_cast<fpssensorinfo_verttap_K82193DK_81 *>(object.get()))
		k->timing_variant = o->timing_variant;

	fpssensorinfo *built = object.get();
	if (!for_rows(fpsfactory_commands, factory, args.model, false,
		      [&](const FPSCOMMANDDECLROW &row) { return declare(*built, row); }))
		return nullptr;

	if (o->cameratype == FPSARG)
		object->set_cameratype(args.cameratype);
	else if (o->cameratype != 0)
		object->set_cameratype(o->cameratype);
	return object.release();
}
