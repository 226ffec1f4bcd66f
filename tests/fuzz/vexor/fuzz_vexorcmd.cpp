// Feeds the line-scan command objects arbitrary camera replies. The first
// byte sets the options (target and segment indexes, letters, tap counts,
// the linked field); the rest is the reply, read by every command of both
// command tables in its own and linked forms, given to both model
// identifications as type and version text, and taken as the identity
// replies that the model setups read; the status and temperature readers
// outside the tables read it too. Texts are then formed into small
// buffers.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <initializer_list>
#include <memory>

#include "VEXORCMD.h"
#include "VEXORCMD2.h"

namespace {

const CAMERAMODEL gen1models[] = {278, 279, 280, 281, 282, 283, 284, 285, 286, 287, 288, 289};
const CAMERAMODEL gen2models[] = {290, 291, 292, 293, 294, 295, 297, 298, 299};

void exercise_gen1(VEXOR_COMMAND &t, const char *reply, int length, uint8_t options)
{
	char text[24];
	t.CAI->set_value("TIHVBN"[options % 6]);
	t.GL1->set_numberof_tap(1 + options % 5, 0);
	t.GL2->set_numberof_tap(1 + options % 3, 1);
	for (cmd_xZigzag *z : {t.PS, t.PL, t.PY})
		z->set_targetindex(options % 10);
	for (int i = 0; i < VEXORCMD_SLOTCOUNT; i++) {
		xcommand *c = t.get_command(i);
		c->interpret_response(reply, length);
		c->check_response(reply);
		c->get_reply_text(text, sizeof text);
		c->get_query_text(text, sizeof text);
	}
	t.CAI->interpret_supportbinning();
}

void exercise_gen2(VEXOR2_COMMAND &t, const char *reply, int length, uint8_t options)
{
	char text[24];
	t.BJ->set_targetindex(options % 4 - 1);
	for (cmd2_xZigzag *z : {t.PS, t.PL, t.PY, t.PO}) {
		z->set_sensorcount(options % 5);
		z->set_targetsensorindex(options % 7 - 1);
	}
	t.FC->set_tablecount(1 + options % 16);
	t.FC->set_targettableindex(options % 18);
	t.QF->twostatus = options & 1;
	for (int i = 0; i < VEXORCMD2_SLOTCOUNT; i++) {
		xcommand2 *c = t.get_command(i);
		c->interpret_response(reply, length);
		c->check_response(reply);
		c->link_to(t.QR, options % 20);
		c->interpret_response(t.QR, reply, length);
		c->interpret_response(t.RG, reply, length);
		c->get_query_text(text, sizeof text);
		c->get_defaultsetting_text(text, sizeof text);
	}
	// Status and temperature readers that are not in the table.
	cmd2_xWF wf(2, 0, 16, "WF", "");
	cmd2_xSR sr(2, 0, 16, "SR", "");
	cmd2_xMT mt(2, 0, 64, "MT", "");
	for (xcommand2 *c : {static_cast<xcommand2 *>(&wf), static_cast<xcommand2 *>(&sr), static_cast<xcommand2 *>(&mt)}) {
		c->interpret_response(reply, length);
		c->check_response(reply);
		c->get_query_text(text, sizeof text);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 1)
		return 0;
	uint8_t options = data[0];
	// The reply in a block of its exact size, so that a read past it shows.
	size_t n = size - 1;
	std::unique_ptr<char[]> reply(new char[n + 1]);
	memcpy(reply.get(), data + 1, n);
	reply[n] = 0;
	int length = (int)strnlen(reply.get(), n);

	CAMERAMODEL model = 0;
	int flags = 0;
	get_vexortype(reply.get(), reply.get(), model, flags);
	get_vexortype(reply.get(), "3.04.00", model, flags);
	get_vexortype2(reply.get(), reply.get(), model, flags);
	get_vexortype2("K59952-321", reply.get(), model, flags);

	{
		VEXOR_COMMAND t;
		exercise_gen1(t, reply.get(), length, options);
	}
	{
		// The reply as every identity reply, then a model's setup over them.
		VEXOR_COMMAND t;
		for (cmd_xnoparam *c : {t.CT, t.OT, t.RR, t.RM, t.FR, t.GN, t.MR1, t.MR2})
			c->interpret_response(reply.get(), length);
		t.MR1->set_supported();
		t.interface_type = options & 0x80 ? 3 : 2;
		t.initial_setup(reply.get(), reply.get(), gen1models[options % 12], 0);
		t.update_exposuretime_range();
		double v = (double)(options % 50) * 0.37;
		t.query_linerate(v, options % 3 - 1);
		t.query_exposuretime(v, options % 3 - 1);
		t.query_linespeed(v, options % 3 - 1);
		CAMERAADDRESS address;
		t.get_output_cameraaddress(address);
	}
	{
		VEXOR2_COMMAND t;
		exercise_gen2(t, reply.get(), length, options);
	}
	{
		VEXOR2_COMMAND t;
		t.CT->interpret_response(reply.get(), length);
		t.VER->set_text(reply.get());
		t.CAI_I->set_text(reply.get());
		t.CAI_I->set_access(CMD2_READABLE);
		t.initial_setup(reply.get(), reply.get(), gen2models[options % 9], options & 0x4);
		double v = 1e-3 + (options % 50) * 0.01;
		t.query_linerate(v, options % 3 - 1);
		t.query_exposure(v, options % 3 - 1);
		int a, b, c, d;
		t.get_multilinesensor_linedelayunit_range(a, b, c, d);
	}
	return 0;
}
