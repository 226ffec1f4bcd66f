/*
 * The frame path of a view: the grabber's reports pass through it, and with
 * them every read and write of the view's and the device's buffers that a
 * report makes (the frames the grabber wrote in place, their footers,
 * stamps and counts, the copies it queues). A buffer change shuts it and
 * waits until no other thread is inside; passes that come meanwhile are
 * refused (a thread already inside passes again, as a stop it asks for
 * reports its abort), and the change opens it again when its buffers are
 * made or gone.
 *
 * What runs inside waits for none of the locks a buffer change holds while
 * it waits (the device's capture mutex only: the reports' tries of it give
 * up while the path is shut), so the wait ends once the reports under way
 * have ended.
 */
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

class framepath
{
public:
	framepath() = default;
	framepath(const framepath &) = delete;
	framepath &operator=(const framepath &) = delete;

	/* A thread inside the path for a scope; false when the path was shut. */
	class pass
	{
	public:
		explicit pass(framepath &path);
		~pass();
		pass(const pass &) = delete;
		pass &operator=(const pass &) = delete;
		explicit operator bool() const { return m_inside; }

	private:
		framepath &m_path;
		bool m_inside;
		/* The path this thread was inside before (another view's). */
		const framepath *m_outer;
		int m_outerdepth;
	};

	/* Shuts the path and waits until no thread but the caller is inside.
	 * Shuts nest: the path opens with the last open. */
	void shut();
	void open();
	/* Whether a buffer change holds the path shut. */
	bool is_shut() const { return m_shuts.load() > 0; }

private:
	std::mutex m_lock;
	std::condition_variable m_left;
	/* Threads inside (a thread that passes again counts once). */
	int m_inside = 0;
	std::atomic<int> m_shuts{ 0 };
};
