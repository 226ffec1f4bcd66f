/*
 * Counts the threads inside a path and lets a shut wait until they have left. The shut mark is
 * tested and the count raised under one mutex, so a pass is either counted before a shut or
 * refused by it. A thread-local path and depth let a thread pass again through the path it is in
 * without taking the mutex.
 */
#include "framepath.h"

namespace {

/* The path the calling thread is inside, and how many passes deep. */
thread_local const framepath *t_path = nullptr;
thread_local int t_depth = 0;

} // namespace

framepath::pass::pass(framepath &path) : m_path(path), m_inside(false), m_outer(t_path), m_outerdepth(t_depth)
{
	if (t_path == &path) {
		t_depth++;
		m_inside = true;
		return;
	}
	{
		std::lock_guard<std::mutex> hold(path.m_lock);
		if (path.m_shuts.load() > 0)
			return;
		path.m_inside++;
	}
	t_path = &path;
	t_depth = 1;
	m_inside = true;
}

framepath::pass::~pass()
{
	if (!m_inside)
		return;
	// This pass was a nested one: the count belongs to the outermost pass, so only the depth goes
	// back.
	if (m_outer == &m_path) {
		t_depth--;
		return;
	}
	t_path = m_outer;
	t_depth = m_outerdepth;
	{
		std::lock_guard<std::mutex> hold(m_path.m_lock);
		m_path.m_inside--;
	}
	m_path.m_left.notify_all();
}

void framepath::shut()
{
	std::unique_lock<std::mutex> hold(m_lock);
	m_shuts++;
	// A caller inside this path is itself counted in m_inside; waiting for 0 would then never end.
	const int own = t_path == this ? 1 : 0;
	m_left.wait(hold, [&] { return m_inside <= own; });
}

void framepath::open()
{
	std::lock_guard<std::mutex> hold(m_lock);
	if (m_shuts.load() > 0)
		m_shuts--;
}
