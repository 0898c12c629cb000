"""Draws the reaction drawings and mechanism clips from media/reactions."""
