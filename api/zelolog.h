/*
 * API call log: the switch file, the log file (filelog.h) and the log sink
 * that modules append their own records to.
 */
#pragma once

#include <stdint.h>

#include "i_zelolog.h"
#include "zelomsg.h"

/* The option word of the log (low 16 bits of "apilog.enable"); 0 while the log is off. */
extern unsigned g_zelolog_option;

/* Option bit: frame details in the after-call records of frame lock and copy messages. */
#define ZELOLOG_OPTION_FRAMEDETAIL 0x2

int zelolog_initialize();
int zelolog_init(const char *path, unsigned enable);
int zelolog_append(LOG_BASE *record);
int zelolog_flush();
void zelolog_finalize();
int zelolog_is_open();

/* Hands the sink to a freshly loaded module when the log is on. */
void zelolog_hand_sink(ZELOPROC proc);

class i_zelolog_impl : public I_ZELOLOG
{
public:
	i_zelolog_impl();
	~i_zelolog_impl() override;
	int append(LOG_BASE *record) override;
};

extern i_zelolog_impl aZelologImpl;
I_ZELOLOG *get_i_zelolog();
