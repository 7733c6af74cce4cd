"""Command-line values the benchmark scripts share."""

import argparse


def parse_positive(text):
    if not text.isdigit() or int(text) < 1:
        raise argparse.ArgumentTypeError(f"{text}: expected a whole number from 1")
    return int(text)
