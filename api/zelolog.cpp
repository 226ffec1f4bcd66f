/*
 * API call log: the switch file opens the log file at load, records are
 * completed with the caller's ids and time and handed to the file, and the
 * unload flushes and closes it.
 */
#include "zelolog.h"

#include <pthread.h>
#include <sys/time.h>
#include <unistd.h>

#include <mutex>

#include "filelog.h"
#include "makelog.h"
#include "qMisc.h"
#include "qRegistry.h"

unsigned g_zelolog_option = 0;

namespace {

Filelog *pFilelog = nullptr;
int g_initresult = 0;

const uint8_t logheader[16] = { 'Z', 'E', 'L', 'O', 'L', 'O', 'G', 0, 16, 0, 22, 0, 0, 0, 0, 0 };

/* A record is accepted only within the sizes any writer of this log builds. */
const int32_t RECORD_MAX = 0x10000;

/*
 * The process id and the calling thread's kernel id, taken once per thread
 * and not by two system calls per record. A child after fork() runs on the
 * forking thread only; the fork handler forgets that thread's ids there, so
 * the child's records carry its own.
 */
struct identity {
	int pid = 0;
	int tid = 0;
};

thread_local identity t_identity;

void forget_identity()
{
	t_identity = identity();
}

const identity &caller_identity()
{
	identity &id = t_identity;
	if (id.tid == 0) {
		static std::once_flag handler;
		std::call_once(handler, [] { pthread_atfork(nullptr, nullptr, forget_identity); });
		id.pid = getpid();
		id.tid = qMisc::gettid();
	}
	return id;
}

} /* namespace */

int zelolog_init(const char *path, unsigned)
{
	if (!pFilelog || !pFilelog->create(path, 0))
		return 0;
	pFilelog->write(logheader, sizeof(logheader));
	return 1;
}

int zelolog_initialize()
{
	if (pFilelog)
		return g_initresult;
	pFilelog = new Filelog;
	initialize_zelologbuf();

	char conf[512];
	if (!get_filepath(conf, sizeof(conf), "zelolog.conf"))
		return 0;
	if (access(conf, R_OK) != 0)
		return 0;
	qRegistry reg(conf, 0);
	int enable = reg.getLong(nullptr, "apilog.enable", 0);
	if (enable == 0)
		return 0;
	char output[260];
	output[0] = '\0';
	reg.getString(nullptr, "apilog.output", output, sizeof(output), "");
	output[sizeof(output) - 1] = '\0';
	if (!output[0])
		return 0;
	char expanded[260];
	if (qMisc::expand_environment_strings(output, expanded, sizeof(expanded)) == 0)
		return 0;
	g_initresult = zelolog_init(expanded, static_cast<unsigned>(enable));
	if (g_initresult == 1) {
		g_zelolog_option = static_cast<unsigned>(enable) & 0xFFFF;
		/* A section file the registry refuses from now on is said in the log. */
		qRegistry::set_notice(zelolog_internal_comment);
	}
	return g_initresult;
}

int zelolog_is_open()
{
	return pFilelog && pFilelog->is_valid();
}

int zelolog_append(LOG_BASE *record)
{
	if (!record || !zelolog_is_open())
		return 0;
	if (record->size < static_cast<int32_t>(sizeof(LOG_BASE)) || record->size > RECORD_MAX)
		return 0;
	record->flags |= 0x28;
	const identity &id = caller_identity();
	record->pid = id.pid;
	record->tid = id.tid;
	struct timeval tv;
	gettimeofday(&tv, nullptr);
	record->time = static_cast<uint64_t>(tv.tv_sec) * 1000000000ull + static_cast<uint64_t>(tv.tv_usec) * 1000ull;
	return pFilelog->write(record, record->size);
}

int zelolog_flush()
{
	if (!zelolog_is_open())
		return 0;
	zelolog_unlogged_comment();
	pFilelog->flush();
	return 1;
}

void zelolog_finalize()
{
	if (!pFilelog)
		return;
	qRegistry::set_notice(nullptr);
	/* Records still being built by other threads find the pool gone and are dropped. */
	pFilelog->close();
	finalize_zelologbuf();
	delete pFilelog;
	pFilelog = nullptr;
	g_zelolog_option = 0;
}

void zelolog_hand_sink(ZELOPROC proc)
{
	if (!proc || !zelolog_is_open())
		return;
	ZELOMSG msg;
	msg.id = ZELOMSG_ID_LOGHOOK;
	msg.param = static_cast<int32_t>(g_zelolog_option);
	msg.data = get_i_zelolog();
	msg.bytes = 0;
	msg.extra = 0;
	proc(nullptr, &msg);
}

i_zelolog_impl::i_zelolog_impl()
	: I_ZELOLOG(I_ZELOLOG_VERSION)
{
}

i_zelolog_impl::~i_zelolog_impl()
{
}

int i_zelolog_impl::append(LOG_BASE *record)
{
	return zelolog_append(record);
}

I_ZELOLOG *get_i_zelolog()
{
	return &aZelologImpl;
}
