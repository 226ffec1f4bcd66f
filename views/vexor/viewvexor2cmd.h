/*
 * viewvexor2cmd: the gen-2 line-scan view of a camera driven by text
 * commands over the grabber's serial line, with the gen-2 command table
 * VEXOR2_COMMAND.
 *
 *   viewvexor2cmd.cpp           discovery, construction and the
 *                               initialisation slots
 *   viewvexor2cmd_exchange.cpp  query with its cache, default settings,
 *                               submits and the defaults sent at open
 *
 * Exchanges are serialised by the grabber's send/receive lock, one command
 * and its reply at a time; the command objects are not locked.
 */
#pragma once

#include <stdint.h>

#include "VEXORCMD2.h"
#include "viewvexor2base.h"

class qRegistry;
class zelo_property;

/* Discovery's row VIEWFACTORY_VEXOR2: the view of the gen-2 camera on the
 * grabber's serial line, or null. The caller owns the view. */
viewbase *query_and_new_viewvexor2(const char *regpath, const CAMERA_REGPARAM *params, grabbase3 *grabber);

/* The property API level of a gen-2 view from "enable.property2" and
 * "disable.property2". */
int vexor2_requested_apiversion(qRegistry &registry);

/* The camera's model and version, from the grabber or over the serial line
 * ("CT", "RR"), with the "fake." overrides of its settings section; 1 when
 * the gen-2 model table knows it (identity filled). */
int inquire_cameramodel_vexor2(qRegistry &registry, grabbase3 *grabber, int apiversion, VIEWSTRINGINFO &info);

class viewvexor2cmd : public viewvexor2base
{
public:
	viewvexor2cmd();
	~viewvexor2cmd() override;

	/* Initialisation slots (viewvexor2cmd.cpp). */
	int preinitialize(int variant) override;
	int initial_inquire(int variant) override;
	int initial_setup(const char *model, const char *version, CAMERAMODEL model_number, int variant) override;
	int initial_string() override;
	int initial_sensorinfo() override;
	int set_viewoem_mode(int mode);
	int get_cameraoutput_type(streamtype &st, int frameindex) override;

	/* Command exchange (viewvexor2cmd_exchange.cpp). */
	int sendrecv(int timeout, const char *text, char *reply, int replysize);
	void set_cmdsuffix(const char *suffix);
	int inquire_vexorcmd(VEXOR_VIEWERR &err, xcommand2 *cmd);
	int setup_vexor2cmd_default(VEXOR_VIEWERR &err, xcommand2 *cmd, int index);
	int _submit_common(VEXOR_VIEWERR &err, xcommand2 *cmd, const char *text);
	int _submit_noparam(cmd2_xnoparam *cmd);
	int _submit_long1(cmd2_xlong1 *cmd, int v);
	int _submit_long2(cmd2_xlong2 *cmd, int x0, int x1);
	int _submit_long3(cmd2_xlong3 *cmd, int x0, int x1, int x2);
	int _submit_long4(cmd2_xlong4 *cmd, int x0, int x1, int x2, int x3);
	int _submit_time(cmd2_xtime *cmd, double t);
	int _submit_SS(cmd2_xSS *cmd, int mode, double speed);
	int _submit_CM(cmd2_xCM *cmd, int target, int userset);
	static void translate_attributes(zelo_property *property, const xcommand2 *cmd);
	void set_value_of_initialized_cmd();
	int send_cmd_default();

	/* A command is present: readable or writable. */
	static int present(const xcommand2 *cmd) { return cmd != nullptr && cmd->is_supported(); }

	struct sensorblock
	{
		int32_t start, length, line_offset, output;
	};
	enum { SENSORBLOCKS = 8 };

	char cmd_suffix[16];
	VEXOR2_COMMAND command_table;
	int32_t temperature_protected;
	int32_t sensorblock_count;
	int32_t sensorblock_width;
	int32_t sensorblock_height;
	sensorblock sensorblock_layout[SENSORBLOCKS];
	/* Groups to refresh after default settings. */
	int32_t pending_value_groups;
	int32_t pending_attr_groups;
	char model_text[128];

protected:
	grabbase3 *comm_grabber() const { return m_commgrabber != nullptr ? m_commgrabber : m_grabber; }
	/* Marks a command as answered by the camera: readable, not writable. */
	static void mark_inquired(xcommand2 *cmd) { cmd->set_access(CMD2_READABLE); }

	char m_str_bus[32];
	char m_str_driver[32];
	char m_str_cameraid[80];
	char m_str_model[128];
	char m_str_version[64];
};
